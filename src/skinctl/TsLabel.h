#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/Label.h"

namespace skin {
class TsSkinManager;
}

namespace skinctl {

// The skinned label: transparent, its text in the colour of the skin section behind it. With
// UseSkinColor False it keeps its designed font colour under a skin; with SkinSection naming
// a section it takes that section's text colour and background.
class TsLabel : public framework::TLabel {
public:
    explicit TsLabel(framework::TComponent* owner);
    std::string ClassName() const override { return "TsLabel"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();

    bool UseSkinColor() const { return useSkinColor_; }
    void SetUseSkinColor(bool v);
    const std::string& SkinSection() const { return skinSection_; }
    void SetSkinSection(const std::string& section);

    // The colour the text is written in now: the skin's, or the font's.
    framework::ColorRef TextColor() const;

    void Paint(platform::Canvas& canvas) override;
    void WndProc(framework::TMessage& message) override;

protected:
    void DoDrawText(platform::Canvas& canvas, platform::Rect& r, unsigned flags) override;
    // The active skin's manager, or null.
    static const skin::TsSkinManager* ActiveSkin();
    // The text colour of the section behind the label (its own SkinSection first), or the
    // key colour when there is none.
    framework::ColorRef SectionTextColor() const;
    // The colour the label lies on, for the disabled mix.
    framework::ColorRef ColorBehind() const;

private:
    int OwnSectionIndex() const;
    bool useSkinColor_ = true;
    std::string skinSection_;
};

// A label that opens its address when the left mouse button is pressed on it, and shows the
// hover font while the pointer is over it.
class TsWebLabel : public TsLabel {
public:
    explicit TsWebLabel(framework::TComponent* owner);
    std::string ClassName() const override { return "TsWebLabel"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();

    const std::string& URL() const { return url_; }
    void SetURL(const std::string& url) { url_ = url; }
    framework::TFont& HoverFont() const { return *hoverFont_; }
    int ShowMode() const { return showMode_; }
    void SetShowMode(int mode) { showMode_ = mode; }
    bool MouseAbove() const { return mouseAbove_; }
    // How the address is opened; the desktop's default opener unless a test replaces it.
    static inline std::function<bool(const std::string&)> Opener;

    void WndProc(framework::TMessage& message) override;

protected:
    void MouseDown(framework::TMouseButton button, framework::TShiftState shift, int x,
                   int y) override;
    void DoDrawText(platform::Canvas& canvas, platform::Rect& r, unsigned flags) override;

private:
    void SetMouseAbove(bool above);
    std::string url_;
    std::unique_ptr<framework::TFont> hoverFont_ = std::make_unique<framework::TFont>();
    int showMode_ = 10;
    bool mouseAbove_ = false;
};

}  // namespace skinctl
