#include "framework/Dialogs.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

#include "framework/Buttons.h"
#include "framework/CurrentWindowSystem.h"
#include "framework/Label.h"
#include "framework/MessageIcon.h"
#include "platform/TextMeasure.h"

namespace framework {

using platform::Rect;
using platform::WindowSystem;

namespace {
// Size of `text` wrapped at maxWidth. Measuring with word breaks keeps the width it is given,
// so the widest line is measured first and the text is wrapped only when that is too wide.
platform::Size WrappedTextSize(const platform::FontSpec& font, const std::string& text,
                               int maxWidth, unsigned flags) {
    platform::TextMeasure measuring;
    platform::Canvas& canvas = measuring.Canvas();
    canvas.SetFont(font);
    int widest = 0;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        Rect line{0, 0, 0, 0};
        canvas.DrawText(std::string_view(text).substr(start, end - start), line,
                        platform::DT_CALCRECT | platform::DT_SINGLELINE | flags);
        widest = std::max(widest, line.Width());
        start = end + 1;
    }
    Rect r{0, 0, std::min(maxWidth, std::max(1, widest)), 0};
    canvas.DrawText(text, r, platform::DT_CALCRECT | platform::DT_WORDBREAK | flags);
    int height = std::max(r.Height(), canvas.GetTextMetrics().Height);
    return platform::Size{r.Width(), height};
}

std::string ApplicationTitle() {
    return TApplication::HasInstance() ? Application().Title() : std::string();
}
}  // namespace

TMessageForm::TMessageForm(TComponent* owner, const std::string& message, TMsgDlgType type)
    : TForm(owner), type_(type) {
    SetOwnPainting(true);
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetBorderIcons(biSystemMenu);
    SetPosition(TPosition::poDesigned);
    SetCaption(ApplicationTitle());
    AssignSystemFont(Font(), platform::WindowSystem::HasCurrent()
                                 ? platform::WindowSystem::Current().Metrics().MessageFont
                                 : platform::SystemMetrics{}.MessageFont);

    message_ = new TLabel(this);
    message_->SetName("Message");
    message_->SetParent(this);
    message_->SetShowAccelChar(false);  // a message shows its ampersands
    message_->SetAutoSize(false);
    message_->SetWordWrap(true);
    message_->SetCaption(message);

    okButton_ = new TButton(this);
    okButton_->SetName("OK");
    okButton_->SetParent(this);
    okButton_->SetCaption("OK");
    okButton_->SetModalResult(mrOk);
    okButton_->SetDefault(true);
    // The only button also answers Escape, as in every one-button message box.
    okButton_->SetCancel(true);
    okButton_->SetTabStop(true);
    // Enter and Escape are dialog keys: whichever control has the keyboard, they go to the
    // buttons that answer them (the focused button itself gets first say on Enter).
    okButton_->WindowProc = [this, inner = okButton_->WindowProc](TMessage& m) {
        if (m.Msg == platform::WM_KEYDOWN && m.WParam == platform::VK_ESCAPE &&
            okButton_->Perform(CM_DIALOGKEY, m.WParam, 0) != 0)
            return;
        inner(m);
    };
    LayOut();
}

TMessageForm::~TMessageForm() = default;

Rect TMessageForm::IconRect() const {
    if (!HasMessageIcon(type_)) return Rect{};
    return Rect::FromSize(Margin, Margin, MessageIconSize, MessageIconSize);
}

void TMessageForm::LayOut() {
    platform::Size text = WrappedTextSize(message_->Font().PlatformFont(), message_->Caption(),
                                          MaxTextWidth, platform::DT_NOPREFIX);
    bool icon = HasMessageIcon(type_);
    int textLeft = icon ? Margin + MessageIconSize + Spacing : Margin;
    int blockWidth = textLeft - Margin + text.Width;
    int blockHeight = icon ? std::max(MessageIconSize, text.Height) : text.Height;
    int clientWidth = std::max(blockWidth, ButtonWidth) + 2 * Margin;
    int clientHeight = Margin + blockHeight + Spacing + ButtonHeight + Margin;
    SetClientWidth(clientWidth);
    SetClientHeight(clientHeight);
    // A one-line text beside the icon stands level with the icon's middle.
    int textTop = icon && text.Height < MessageIconSize
                      ? Margin + (MessageIconSize - text.Height) / 2
                      : Margin;
    message_->SetBounds(textLeft, textTop, text.Width, text.Height);
    okButton_->SetBounds((clientWidth - ButtonWidth) / 2, Margin + blockHeight + Spacing,
                         ButtonWidth, ButtonHeight);
}

void TMessageForm::Paint(platform::Canvas& canvas) {
    Rect icon = IconRect();
    if (!icon.IsEmpty()) DrawMessageIcon(canvas, type_, icon.TopLeft());
}

void TMessageForm::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case platform::WM_ACTIVATE:
            TForm::Dispatch(m);
            // The button takes the keyboard, so Enter and Space press it.
            if (platform::LoWord(m.WParam) != platform::WA_INACTIVE && okButton_->CanFocus() &&
                HandleAllocated() && Ws().IsWindowVisible(Handle()))
                okButton_->SetFocus();
            return;
        case platform::WM_KEYDOWN:
            // Keys that reach the form itself (the button lost the focus somehow).
            if ((m.WParam == platform::VK_RETURN || m.WParam == platform::VK_ESCAPE) &&
                okButton_->Perform(CM_DIALOGKEY, m.WParam, 0) != 0)
                return;
            break;
        default: break;
    }
    TForm::Dispatch(m);
}

namespace {
void PlaceForm(TMessageForm& form, int x, int y) {
    platform::Size screen = Ws().GetBackend().ScreenSize();
    int left = x < 0 ? (screen.Width - form.Width()) / 2 : x;
    int top = y < 0 ? (screen.Height - form.Height()) / 2 : y;
    form.SetBounds(left, top, form.Width(), form.Height());
}
}  // namespace

void TSystemMessageBox::CreateParams(platform::CreateParams& params) {
    TMessageForm::CreateParams(params);
    params.ClassName = WindowClassName;
}

int MessageDlgPos(const std::string& message, TMsgDlgType type, int x, int y) {
    auto form = std::make_unique<TMessageForm>(nullptr, message, type);
    PlaceForm(*form, x, y);
    return form->ShowModal();
}

void ShowErrorBox(const std::string& text, const std::string& title) {
    if (!WindowSystem::HasCurrent()) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
        return;
    }
    auto form = std::make_unique<TSystemMessageBox>(nullptr, text, TMsgDlgType::mtError);
    form->SetCaption(title);
    PlaceForm(*form, -1, -1);
    form->ShowModal();
}

}  // namespace framework
