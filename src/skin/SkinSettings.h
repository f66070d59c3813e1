/*
 * Declares the persistent settings objects of the skin manager. Each overrides ClassName and
 * Properties, and Properties returns the static ClassProperties table built in the matching source
 * file, so serialisation goes through that table rather than through the fields. TvlAnimEffects
 * and TvlMenuSupport create their sub-objects with the object and hand out references to them.
 * Several setters clamp int input to the range of the stored field. TvlThirdPartyList stores no
 * text; it forwards every read and write to its manager.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/Graphics.h"
#include "framework/Persistent.h"

// The skin manager's settings objects, as form descriptions store them.
namespace skin {

// Only a pointer to the manager is held here, so a forward declaration is enough.
class TsSkinManager;

// The enumerator order must match the identifier list registered for Mode.
enum class TvlAnimType { atFading, atAero };

// Timing of one animation of forms and controls.
class TvlFormAnimation : public framework::TPersistent {
public:
    // The constructor stores time without the clamp SetTime applies.
    TvlFormAnimation(bool active, unsigned time) : Active(active), Time(time) {}
    std::string ClassName() const override { return "TvlFormAnimation"; }
    const framework::PropertyTable& Properties() const override { return ClassProperties(); }
    static const framework::PropertyTable& ClassProperties();

    bool Active;
    unsigned Time;  // milliseconds

    bool GetActive() const { return Active; }
    void SetActive(bool v) { Active = v; }
    // The unsigned milliseconds are exposed as int for the property table.
    int GetTime() const { return int(Time); }
    // Clamps to 0..65535 before converting: -5 becomes 0 and 70000 becomes 65535.
    void SetTime(int v) { Time = unsigned(std::clamp(v, 0, 0xFFFF)); }
};

// An animation that runs in one of two ways.
class TvlModedAnimation : public TvlFormAnimation {
public:
    TvlModedAnimation(bool active, unsigned time, TvlAnimType mode)
        : TvlFormAnimation(active, time), Mode(mode) {}
    std::string ClassName() const override { return "TvlModedAnimation"; }
    const framework::PropertyTable& Properties() const override { return ClassProperties(); }
    static const framework::PropertyTable& ClassProperties();

    TvlAnimType Mode;
    TvlAnimType GetMode() const { return Mode; }
    void SetMode(TvlAnimType m) { Mode = m; }
};

// Translucent dragging of a window.
class TvlBlendOnMoving : public TvlFormAnimation {
public:
    // Translucent dragging starts inactive, with a time of 1000 ms.
    TvlBlendOnMoving() : TvlFormAnimation(false, 1000) {}
    std::string ClassName() const override { return "TvlBlendOnMoving"; }
    const framework::PropertyTable& Properties() const override { return ClassProperties(); }
    static const framework::PropertyTable& ClassProperties();

    int BlendValue = 170;
    int GetBlendValue() const { return BlendValue; }
    // Clamps to 0..255, so 300 is stored as 255.
    void SetBlendValue(int v) { BlendValue = std::clamp(v, 0, 255); }
};

// Which mouse events of skinned buttons fade.
enum TvlButtonEventBits : std::uint8_t {
    // Single bits, so any mix of events fits in one byte; all four together give 15.
    beMouseEnter = 1,
    beMouseLeave = 2,
    beMouseDown = 4,
    beMouseUp = 8,
};

class TvlBtnEffects : public framework::TPersistent {
public:
    std::string ClassName() const override { return "TvlBtnEffects"; }
    const framework::PropertyTable& Properties() const override { return ClassProperties(); }
    static const framework::PropertyTable& ClassProperties();

    // Every event fades by default, matching the default registered in the property table.
    std::uint8_t Events = beMouseEnter | beMouseLeave | beMouseDown | beMouseUp;
    std::uint8_t GetEvents() const { return Events; }
    void SetEvents(std::uint8_t e) { Events = e; }
};

// The animation settings of forms and controls.
class TvlAnimEffects : public framework::TPersistent {
public:
    std::string ClassName() const override { return "TvlAnimEffects"; }
    const framework::PropertyTable& Properties() const override { return ClassProperties(); }
    static const framework::PropertyTable& ClassProperties();

    // These const accessors return non-const references because the unique_ptr members do not pass
    // constness on, so callers can change sub-objects through a const TvlAnimEffects.
    TvlBlendOnMoving& BlendOnMoving() const { return *blendOnMoving_; }
    TvlBtnEffects& Buttons() const { return *buttons_; }
    TvlModedAnimation& DialogShow() const { return *dialogShow_; }
    TvlModedAnimation& FormShow() const { return *formShow_; }
    TvlModedAnimation& FormHide() const { return *formHide_; }
    TvlModedAnimation& DialogHide() const { return *dialogHide_; }
    TvlFormAnimation& Minimizing() const { return *minimizing_; }
    TvlFormAnimation& PageChange() const { return *pageChange_; }
    TvlModedAnimation& SkinChanging() const { return *skinChanging_; }

private:
    using Moded = TvlModedAnimation;
    // Each sub-object is created per instance, so the accessors never dereference an empty
    // pointer; the unique_ptr members make the class non-copyable.
    std::unique_ptr<TvlBlendOnMoving> blendOnMoving_ = std::make_unique<TvlBlendOnMoving>();
    std::unique_ptr<TvlBtnEffects> buttons_ = std::make_unique<TvlBtnEffects>();
    // The four show and hide animations start active with time 0 and aero mode.
    std::unique_ptr<Moded> dialogShow_ = std::make_unique<Moded>(true, 0, TvlAnimType::atAero);
    std::unique_ptr<Moded> formShow_ = std::make_unique<Moded>(true, 0, TvlAnimType::atAero);
    std::unique_ptr<Moded> formHide_ = std::make_unique<Moded>(true, 0, TvlAnimType::atAero);
    std::unique_ptr<Moded> dialogHide_ = std::make_unique<Moded>(true, 0, TvlAnimType::atAero);
    // Minimizing and PageChange have no mode, so they are plain TvlFormAnimation objects.
    std::unique_ptr<TvlFormAnimation> minimizing_ = std::make_unique<TvlFormAnimation>(true, 200);
    std::unique_ptr<TvlFormAnimation> pageChange_ = std::make_unique<TvlFormAnimation>(true, 0);
    // SkinChanging is the only moded animation that starts with fading and a non-zero time (100
    // ms).
    std::unique_ptr<Moded> skinChanging_ =
        std::make_unique<Moded>(true, 100, TvlAnimType::atFading);
};

// Popup menus as the skin paints them.
class TvlMenuSupport : public framework::TPersistent {
public:
    std::string ClassName() const override { return "TvlMenuSupport"; }
    const framework::PropertyTable& Properties() const override { return ClassProperties(); }
    static const framework::PropertyTable& ClassProperties();

    // SetAlphaBlend clamps before narrowing, so an input of 300 stores 255 rather than a wrapped
    // value.
    std::uint8_t AlphaBlend = 255;
    std::string IcoLineSkin;
    bool UseExtraLine = false;
    int ExtraLineWidth = 32;
    framework::TFont& ExtraLineFont() const { return *extraLineFont_; }

    int GetAlphaBlend() const { return AlphaBlend; }
    void SetAlphaBlend(int v) { AlphaBlend = std::uint8_t(std::clamp(v, 0, 255)); }
    const std::string& GetIcoLineSkin() const { return IcoLineSkin; }
    void SetIcoLineSkin(const std::string& s) { IcoLineSkin = s; }
    bool GetUseExtraLine() const { return UseExtraLine; }
    void SetUseExtraLine(bool v) { UseExtraLine = v; }
    int GetExtraLineWidth() const { return ExtraLineWidth; }
    // The width is stored as given, without a range check.
    void SetExtraLineWidth(int v) { ExtraLineWidth = v; }

private:
    // The font is owned by this object and reached through ExtraLineFont.
    std::unique_ptr<framework::TFont> extraLineFont_ = std::make_unique<framework::TFont>();
};

// Effects that need the window system's help.
class TvlSkinEffects : public framework::TPersistent {
public:
    std::string ClassName() const override { return "TvlSkinEffects"; }
    const framework::PropertyTable& Properties() const override { return ClassProperties(); }
    static const framework::PropertyTable& ClassProperties();

    // Glowing is drawn into the window's own picture, which every window can show.
    bool AllowGlowing() const { return allowGlowing_; }
    void SetAllowGlowing(bool v) { allowGlowing_ = v; }
    bool AllowAeroBluring() const { return allowAeroBluring_; }
    void SetAllowAeroBluring(bool v) { allowAeroBluring_ = v; }

private:
    bool allowGlowing_ = true;
    bool allowAeroBluring_ = true;
};

// The manager's lists of foreign control classes, one text per list (lines separated by line
// breaks), as descriptions store them.
class TvlThirdPartyList : public framework::TPersistent {
public:
    // Only the manager's address is kept, so the manager must outlive this object.
    explicit TvlThirdPartyList(TsSkinManager& manager) : manager_(&manager) {}
    std::string ClassName() const override { return "ThirdPartyList"; }
    const framework::PropertyTable& Properties() const override { return ClassProperties(); }
    static const framework::PropertyTable& ClassProperties();

    // Index is a template argument so that each list can be registered as its own member function
    // pointer.
    template <int Index>
    std::string Text() const;
    template <int Index>
    void SetText(const std::string& text);

private:
    TsSkinManager* manager_;
};

}  // namespace skin
