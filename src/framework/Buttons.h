#pragma once

#include <memory>
#include <string>

#include "framework/Forms.h"
#include "framework/Graphics.h"

namespace framework {

class ClassRegistry;

// A push button with a window of its own, drawn in the classic look. Its state (pushed while
// the left button is held over it, focus) answers BM_GETSTATE and follows BM_SETSTATE like the
// system's button, so a skin can read and drive it.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);
    std::string ClassName() const override { return "TButton"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);

    // Drawn pushed in: the mouse holds it, Space holds it, or BM_SETSTATE said so.
    bool Pushed() const { return pushed_; }
    // BST_PUSHED and BST_FOCUS as the button stands now.
    platform::WPARAM ButtonState() const;

    // Sets the parent form's ModalResult (when the button has one), then runs OnClick.
    void Click() override;
    // The whole button: face, edges, content, focus rectangle.
    virtual void Paint(platform::Canvas& canvas);
    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(platform::CreateParams& params) override;
    void PaintWindow(platform::Canvas& canvas) override { Paint(canvas); }
    // What sits on the face, inside the edges (already moved by one pixel when pushed).
    virtual void PaintContent(platform::Canvas& canvas, const platform::Rect& content);
    void SetPushed(bool pushed);
    std::uint32_t ButtonStyle() const;

private:
    void MouseButtonDown();
    // Returns true when the release made a click (the caller must not touch the object after
    // running it: a click may free the button).
    bool MouseButtonUp(platform::Point p);
    void KeyDown(platform::WPARAM key);
    void KeyUp(platform::WPARAM key);
    // Enter presses the default button, Escape the cancel button, when it can take the focus.
    bool AnswersDialogKey(platform::WPARAM key) const;
    void UpdateWindowStyle();

    bool default_ = false;
    bool cancel_ = false;
    TModalResult modalResult_ = mrNone;
    bool wordWrap_ = false;
    bool pushed_ = false;
    bool mouseTracking_ = false;  // the left button went down on us and is still held
    bool spaceHeld_ = false;
};

enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum class TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};

// A push button with a picture next to its caption. The glyph bitmap holds NumGlyphs images
// side by side: up, disabled, down, exclusive.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner);
    ~TBitBtn() override;
    std::string ClassName() const override { return "TBitBtn"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    TBitmap& Glyph() const { return *glyph_; }
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int count);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout layout);
    // Distance of the glyph from the edge; -1 centres glyph and caption as a group.
    int Margin() const { return margin_; }
    void SetMargin(int margin);
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing);
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind kind);

    struct ContentLayout {
        platform::Rect Glyph;  // empty without a glyph
        platform::Rect Text;   // empty without a caption
    };
    // Where glyph and caption go inside `content`, as Paint puts them.
    ContentLayout CalcLayout(platform::Canvas& canvas, const platform::Rect& content) const;
    // The image of the glyph strip for the current state.
    int GlyphIndex() const;

protected:
    void PaintContent(platform::Canvas& canvas, const platform::Rect& content) override;
    virtual void DrawGlyph(platform::Canvas& canvas, platform::Point at, int index);

private:
    void GlyphChanged();

    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    TBitBtnKind kind_ = TBitBtnKind::bkCustom;
};

void RegisterButtonClasses(ClassRegistry& registry);

}  // namespace framework
