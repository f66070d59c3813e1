#pragma once

#include <memory>
#include <string>

#include "framework/Label.h"

namespace skinctl {

// The skinned label. UseSkinColor False keeps the designed font colour under a skin.
class TsLabel : public framework::TLabel {
public:
    explicit TsLabel(framework::TComponent* owner) : TLabel(owner) {}
    std::string ClassName() const override { return "TsLabel"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();

    bool UseSkinColor() const { return useSkinColor_; }
    void SetUseSkinColor(bool v) { useSkinColor_ = v; }

private:
    bool useSkinColor_ = true;
};

// A label that opens its address when the left mouse button is pressed on it.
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
    // How the address is opened; the desktop's default opener unless a test replaces it.
    static inline std::function<bool(const std::string&)> Opener;

protected:
    void MouseDown(framework::TMouseButton button, framework::TShiftState shift, int x, int y) override;

private:
    std::string url_;
    std::unique_ptr<framework::TFont> hoverFont_ = std::make_unique<framework::TFont>();
    int showMode_ = 10;
};

}  // namespace skinctl
