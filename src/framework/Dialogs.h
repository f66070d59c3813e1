#pragma once

#include <string>

#include "framework/Forms.h"

namespace framework {

class TLabel;
class TButton;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The program's message form: a dialog with the application title as caption, an optional
// icon, the message in a label and one default "OK" button. Laid out like the classic message
// dialog: 8-pixel margins, the icon left of the text, the text wrapped at MaxTextWidth, the
// button (75 x 25) centred below; the form takes the size of all that.
class TMessageForm : public TForm {
public:
    static constexpr int Margin = 8;
    static constexpr int Spacing = 10;  // between icon and text, and between text and button
    static constexpr int MaxTextWidth = 400;
    static constexpr int ButtonWidth = 75;
    static constexpr int ButtonHeight = 25;

    TMessageForm(TComponent* owner, const std::string& message, TMsgDlgType type);
    ~TMessageForm() override;
    std::string ClassName() const override { return "TMessageForm"; }

    TLabel& Message() const { return *message_; }
    TButton& OkButton() const { return *okButton_; }
    TMsgDlgType DialogType() const { return type_; }
    // Where the icon stands (client coordinates); empty without an icon.
    platform::Rect IconRect() const;
    // Paints what is not a control: the icon.
    virtual void Paint(platform::Canvas& canvas);
    void Dispatch(TMessage& message) override;

protected:
    void PaintWindow(platform::Canvas& canvas) override { Paint(canvas); }

private:
    void LayOut();

    TMsgDlgType type_;
    TLabel* message_ = nullptr;
    TButton* okButton_ = nullptr;
};

// The system's error box: a message form made as a system dialog window, which keeps the
// window system's own look whatever skin the program wears.
class TSystemMessageBox : public TMessageForm {
public:
    static constexpr const char* WindowClassName = "#32770";
    using TMessageForm::TMessageForm;

protected:
    void CreateParams(platform::CreateParams& params) override;
};

// Shows a modal message form of the given type whose top-left corner is at (x, y) on the
// screen (x or y negative: centred that way), frees it and returns its modal result.
int MessageDlgPos(const std::string& message, TMsgDlgType type, int x, int y);
// The system error box: error icon, the title as caption, "OK"; modal, centred on the screen.
// Without a window system (nothing can be shown) the text goes to the standard error stream.
void ShowErrorBox(const std::string& text, const std::string& title);

}  // namespace framework
