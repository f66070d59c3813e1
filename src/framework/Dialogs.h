#pragma once

#include <string>

#include "framework/Forms.h"

namespace framework {

class TLabel;
class TButton;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The program's message form: a dialog with the application title as caption, an optional
// icon, the message in a label and one default "OK" button.
class TMessageForm : public TForm {
public:
    TMessageForm(TComponent* owner, const std::string& message, TMsgDlgType type);
    ~TMessageForm() override;
    std::string ClassName() const override { return "TMessageForm"; }

    TLabel& Message() const { return *message_; }
    TButton& OkButton() const { return *okButton_; }
    TMsgDlgType DialogType() const { return type_; }
    void Paint(platform::Canvas& canvas);

private:
    TMsgDlgType type_;
    TLabel* message_ = nullptr;
    TButton* okButton_ = nullptr;
};

// Shows a modal information box whose top-left corner is at (x, y) on the screen (x or y
// negative: centred that way). Returns the modal result.
int MessageDlgPos(const std::string& message, TMsgDlgType type, int x, int y);
// The system error box: error icon, the title as caption, "OK"; modal, centred on the screen.
void ShowErrorBox(const std::string& text, const std::string& title);

}  // namespace framework
