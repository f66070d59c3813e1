#pragma once

#include <functional>
#include <memory>

#include "framework/Buttons.h"
#include "framework/Message.h"
#include "platform/Bitmap32.h"
#include "skin/CommonData.h"
#include "skin/CtrlSkinData.h"

namespace skinctl {

// Skins a plain push button that knows nothing of skins (a message box's "OK"): it takes over
// the button's messages and paints its face from the skin's "BUTTON" section, hot while the
// pointer is over it, focused or the default button, pressed with the caption moved by one
// pixel. Detaching gives the button its own look back.
class TvlBtnWnd {
public:
    // The window property that carries the adapter of an adapted window.
    static constexpr const char* AdapterProperty = "VLSBSC";

    explicit TvlBtnWnd(framework::TButton& button);
    ~TvlBtnWnd();
    TvlBtnWnd(const TvlBtnWnd&) = delete;
    TvlBtnWnd& operator=(const TvlBtnWnd&) = delete;

    framework::TButton& Button() const { return *button_; }
    skin::TsCommonData& SkinData() const { return *skinData_; }
    // False once the button's window is gone: the adapter is dropped at the next walk.
    bool Attached() const { return attached_; }
    // 0 normal, 1 hot, 2 pressed, as the face shows it now.
    int VisualState() const;
    void Detach();

private:
    void Proc(framework::TMessage& m);
    bool Handle(framework::TMessage& m);
    void PassOn(framework::TMessage& m);
    void Paint();
    bool ComposeFace();
    void Redraw();
    void SetHot(bool hot);

    framework::TButton* button_;
    platform::LifeWatch buttonLife_;
    std::function<void(framework::TMessage&)> savedProc_;
    std::unique_ptr<skin::TsCommonData> skinData_;
    platform::Bitmap32 face_;
    bool hot_ = false;
    bool attached_ = false;
};

}  // namespace skinctl
