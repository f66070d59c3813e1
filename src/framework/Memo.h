#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Controls.h"
#include "framework/Panel.h"
#include "framework/StringList.h"

namespace framework {

class ClassRegistry;

// Scroll bars of a memo. Only ssNone is drawn; the others are kept for the descriptions.
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A box of text lines. The lines are drawn top-aligned with a small margin, wrapped to the
// width when WordWrap is on; the wheel and the arrow and page keys scroll when the text is
// taller than the box. Typing appends at the end of the text (the memo keeps no caret of its
// own); a read-only memo ignores it.
class TCustomMemo : public TWinControl {
public:
    static constexpr int MarginX = 2;
    static constexpr int MarginY = 1;
    static constexpr int WheelLines = 3;

    explicit TCustomMemo(TComponent* owner);
    ~TCustomMemo() override;
    std::string ClassName() const override { return "TMemo"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    TStrings& Lines() const { return *lines_; }
    std::vector<std::string> LineList() const { return lines_->List(); }
    void SetLineList(const std::vector<std::string>& lines) { lines_->Assign(lines); }

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle v) { scrollBars_ = v; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

    // The area the text is laid out in (client coordinates).
    platform::Rect TextRect() const;
    // DrawText flags of the layout.
    unsigned TextFlags() const;
    // Lines as laid out (wrapped lines counted one by one), their height, and how many fit.
    int LineCount() const;
    int LineHeight() const;
    int VisibleLineCount() const;
    // First laid-out line shown.
    int TopLine() const { return topLine_; }
    void SetTopLine(int line);
    void ScrollBy(int lines) { SetTopLine(topLine_ + lines); }

    TNotifyEvent OnChange;

    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(platform::CreateParams& params) override;
    void PaintWindow(platform::Canvas& canvas) override { Paint(canvas); }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void BoundsChanged() override;

    virtual void Paint(platform::Canvas& canvas);
    // A typed character (a code point), or a key that scrolls; true when used.
    virtual void TypeChar(char32_t ch);
    virtual bool KeyDown(std::uint16_t key);
    virtual void Change() { OnChange(this); }

private:
    void LinesChanged();
    int MaxTopLine() const;

    std::unique_ptr<TStrings> lines_;
    bool readOnly_ = false;
    bool wordWrap_ = true;
    TScrollStyle scrollBars_ = TScrollStyle::ssNone;
    TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    int topLine_ = 0;
};

class TMemo : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;
};

void RegisterMemoClasses(ClassRegistry& registry);

}  // namespace framework
