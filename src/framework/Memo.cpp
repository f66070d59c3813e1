/*
 * Implements a multi-line text box that draws its own text. The TStrings list is the only store of
 * text. Typing and the Lines property both replace it through Assign, and the list's OnChange
 * handler (set in the constructor) runs LinesChanged. LinesChanged mirrors the text into the
 * caption, clamps the scroll position again and fires Change. Layout is not stored: LineCount asks
 * a measuring canvas to lay out the whole text with DT_CALCRECT, so counts follow font, width,
 * alignment and wrapping. Scrolling is only a top-line index, which Paint turns into an upward
 * shift of the layout rectangle.
 */
#include "framework/Memo.h"

#include <algorithm>
#include <memory>

#include "framework/ClassRegistry.h"
#include "framework/ColorIdents.h"
#include "framework/CurrentWindowSystem.h"
#include "framework/PropertyTable.h"
#include "platform/TextMeasure.h"
#include "platform/WindowSystem.h"
#include "platform/text/Utf8.h"

namespace framework {

using platform::Rect;

namespace {
// The names follow the enum's declaration order for the ScrollBars property. The function-local
// static builds the map once, on first use.
const IdentMap& ScrollStyleIdents() {
    static const IdentMap m =
        IdentMap::Sequence({"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
    return m;
}
const IdentMap& MemoBorderIdents() {
    static const IdentMap m = IdentMap::Sequence({"bsNone", "bsSingle"});
    return m;
}
const IdentMap& MemoAlignmentIdents() {
    static const IdentMap m = IdentMap::Sequence({"taLeftJustify", "taRightJustify", "taCenter"});
    return m;
}

// Removes the last code point of a UTF-8 string (its continuation bytes included).
void PopCodePoint(std::string& s) {
    // A byte of the form 10xxxxxx is a continuation byte. The loop drops those and stops after it
    // drops the first byte that is not one. Example: "é" is C3 A9, so A9 is dropped and the loop
    // goes on, then C3 is dropped and ends it. An ASCII last byte ends it at once.
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) return;
    }
}

// Text is measured on a scratch canvas at the windows' scale: layout needs a font, not pixels.
platform::Canvas& MeasureCanvas() {
    // There is one measuring object per thread. It is replaced whenever its canvas scale no longer
    // equals the current window system's pixel scale, so metrics follow the display. With no
    // current window system the scale is taken as 1.0.
    thread_local std::unique_ptr<platform::TextMeasure> measuring;
    const double scale =
        platform::WindowSystem::HasCurrent() ? platform::WindowSystem::Current().PixelScale() : 1.0;
    if (!measuring || measuring->Canvas().Scale() != scale)
        measuring = std::make_unique<platform::TextMeasure>();
    return measuring->Canvas();
}
}  // namespace

// The lambda captures this, and the memo owns the list through lines_, so the handler never
// outlives the memo it calls.
TCustomMemo::TCustomMemo(TComponent* owner)
    : TWinControl(owner), lines_(std::make_unique<TStrings>()) {
    SetOwnPainting(true);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 185, 89);
    lines_->OnChange = [this](TObject*) { LinesChanged(); };
}

TCustomMemo::~TCustomMemo() = default;

const PropertyTable& TCustomMemo::ClassProperties() {
    // The table is built once: the base table, plus the memo's published properties with their
    // defaults. Color and TabStop are listed again here with the memo's own defaults, clWindow and
    // true.
    static const PropertyTable table = [] {
        PropertyTable t(TWinControl::ClassProperties());
        t.Int("Color", &TControl::Color, &TControl::SetColor, std::int64_t(clWindow),
              ColorIdents());
        t.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, true);
        t.Enum("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment,
               TAlignment::taLeftJustify, MemoAlignmentIdents());
        t.Enum("BorderStyle", &TCustomMemo::BorderStyle, &TCustomMemo::SetBorderStyle,
               TBorderStyle::bsSingle, MemoBorderIdents());
        t.Strings("Lines", &TCustomMemo::LineList, &TCustomMemo::SetLineList);
        t.Bool("ReadOnly", &TCustomMemo::ReadOnly, &TCustomMemo::SetReadOnly, false);
        t.Enum("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars,
               TScrollStyle::ssNone, ScrollStyleIdents());
        t.Bool("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap, true);
        t.Event("OnChange", &TCustomMemo::OnChange);
        return t;
    }();
    return table;
}
const PropertyTable& TCustomMemo::Properties() const { return ClassProperties(); }

// The single border becomes the client-edge extended style when the window is created.
// SetBorderStyle toggles the same bit on a window that already exists.
void TCustomMemo::CreateParams(platform::CreateParams& params) {
    TWinControl::CreateParams(params);
    if (borderStyle_ == TBorderStyle::bsSingle) params.ExStyle |= platform::WS_EX_CLIENTEDGE;
    params.Background = Color();
}

void TCustomMemo::SetBorderStyle(TBorderStyle style) {
    if (borderStyle_ == style) return;
    borderStyle_ = style;
    // Before the window exists, storing the field is enough, because CreateParams reads it when
    // the window is made.
    if (!HandleAllocated()) return;
    std::uint32_t ex = Ws().GetExStyle(Handle());
    if (style == TBorderStyle::bsSingle)
        ex |= platform::WS_EX_CLIENTEDGE;
    else
        ex &= ~std::uint32_t(platform::WS_EX_CLIENTEDGE);
    Ws().SetExStyle(Handle(), ex);
    // The frame and the whole window are refreshed so the edge change shows at once.
    Ws().FrameChanged(Handle());
    Ws().RedrawAll(Handle());
}

void TCustomMemo::SetWordWrap(bool v) {
    if (wordWrap_ == v) return;
    wordWrap_ = v;
    // Wrapping changes how many lines the text lays out into, so the current top line is clamped
    // again to the new maximum.
    SetTopLine(topLine_);
    Invalidate();
}

void TCustomMemo::SetAlignment(TAlignment alignment) {
    if (alignment_ == alignment) return;
    alignment_ = alignment;
    Invalidate();
}

void TCustomMemo::LinesChanged() {
    // Text() is the whole text, as the platform edit control's window text would be.
    SetCaption(lines_->Text());
    // The text may now be shorter, and clamping again keeps topLine_ within 0..MaxTopLine.
    SetTopLine(topLine_);
    Invalidate();
    // Listeners run last, after the caption and scroll position already reflect the new text.
    Change();
}

// A new size changes the wrapping and how many lines fit, so the top line is clamped again.
void TCustomMemo::BoundsChanged() { SetTopLine(topLine_); }

// --- layout --------------------------------------------------------------------------------------

Rect TCustomMemo::TextRect() const {
    // There are margins on the left, top and right only, and the bottom is the client's own.
    // Example: client {0,0,100,50} gives {2,1,98,50}.
    Rect client = ClientRect();
    return Rect{client.Left + MarginX, client.Top + MarginY, client.Right - MarginX, client.Bottom};
}

unsigned TCustomMemo::TextFlags() const {
    // Right and center each add their own flag, and left justification adds neither.
    unsigned flags = platform::DT_EXPANDTABS | platform::DT_NOPREFIX;
    if (wordWrap_) flags |= platform::DT_WORDBREAK;
    if (alignment_ == TAlignment::taRightJustify) flags |= platform::DT_RIGHT;
    if (alignment_ == TAlignment::taCenter) flags |= platform::DT_CENTER;
    return flags;
}

int TCustomMemo::LineHeight() const {
    platform::Canvas& canvas = MeasureCanvas();
    canvas.SetFont(Font().PlatformFont());
    // The height is never below 1, so callers can divide by it.
    return std::max(1, canvas.GetTextMetrics().Height);
}

int TCustomMemo::LineCount() const {
    // An empty list counts as zero lines, not one empty line, so MaxTopLine is 0 and Paint draws
    // nothing.
    if (lines_->Empty()) return 0;
    platform::Canvas& canvas = MeasureCanvas();
    canvas.SetFont(Font().PlatformFont());
    Rect r = TextRect();
    // A box narrower than a letter still lays the text out, one piece per line.
    if (r.Width() < 1) r.Right = r.Left + 1;
    // DT_CALCRECT lays the text out without drawing, and the returned value is the height of the
    // whole laid-out text.
    int height = canvas.DrawText(lines_->Text(), r, TextFlags() | platform::DT_CALCRECT);
    int lineHeight = std::max(1, canvas.GetTextMetrics().Height);
    // This is a ceiling division. Example: height 45 with 15-pixel lines gives 3, and 46 gives 4.
    return (height + lineHeight - 1) / lineHeight;
}

int TCustomMemo::VisibleLineCount() const {
    // Only whole lines count: a text area 40 high with 15-pixel lines shows 2. The max guards
    // against a client shorter than the top margin.
    return std::max(0, TextRect().Height() / LineHeight());
}

// Example: 10 laid-out lines with 4 visible gives 6, the last top line that still fills the box.
// Text that fits gives 0.
int TCustomMemo::MaxTopLine() const { return std::max(0, LineCount() - VisibleLineCount()); }

void TCustomMemo::SetTopLine(int line) {
    // The line is clamped before the comparison. A request below 0 or past the end therefore
    // settles on a bound, and the memo repaints only if that bound differs from the current line.
    line = std::clamp(line, 0, MaxTopLine());
    if (line == topLine_) return;
    topLine_ = line;
    Invalidate();
}

// --- painting ------------------------------------------------------------------------------------

void TCustomMemo::Paint(platform::Canvas& canvas) {
    // The whole client is filled first, so the margins and the space below the text get the
    // background.
    canvas.FillRect(ClientRect(), Color());
    Rect area = TextRect();
    if (area.IsEmpty() || lines_->Empty()) return;
    // Save and Restore bracket the clip, font and color changes so they don't carry over into
    // later painting.
    int saved = canvas.Save();
    canvas.IntersectClip(area);
    canvas.SetFont(Font().PlatformFont());
    canvas.SetTextColor(Enabled() ? Font().Color() : clGrayText);
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    // Shifting the layout up by topLine_ lines scrolls the text, and the clip hides what lies
    // above the area. Example: topLine_ 2 with 15-pixel lines starts the text 30 pixels above
    // area.Top.
    Rect layout = area.Offset(0, -topLine_ * LineHeight());
    // Restoring the bottom after the shift keeps the layout box reaching the area's lower edge, so
    // the lines scrolled into view are inside it.
    layout.Bottom = area.Bottom;
    canvas.DrawText(lines_->Text(), layout, TextFlags());
    canvas.Restore(saved);
}

// --- input -----------------------------------------------------------------------------------------

void TCustomMemo::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    // A click takes the focus, so later key and character messages reach this memo.
    if (HandleAllocated() && CanFocus() && !Focused()) SetFocus();
}

bool TCustomMemo::KeyDown(std::uint16_t key) {
    switch (key) {
        // Each handled key returns true. SetTopLine clamps, so scrolling past either end just
        // stays at that end.
        case platform::VK_UP: ScrollBy(-1); return true;
        case platform::VK_DOWN: ScrollBy(1); return true;
        // A page key moves by one box-full of lines, and by at least one line when no whole line
        // fits.
        case platform::VK_PRIOR: ScrollBy(-std::max(1, VisibleLineCount())); return true;
        case platform::VK_NEXT: ScrollBy(std::max(1, VisibleLineCount())); return true;
        case platform::VK_HOME: SetTopLine(0); return true;
        case platform::VK_END: SetTopLine(MaxTopLine()); return true;
        default: return false;
    }
}

void TCustomMemo::TypeChar(char32_t ch) {
    if (readOnly_) return;
    // Edits work on a copy of the list and write it back with a single Assign.
    std::vector<std::string> lines = lines_->List();
    // Return adds an empty last line. On an empty list it first adds the line being ended, so one
    // Return gives two lines.
    if (ch == '\r') {
        if (lines.empty()) lines.emplace_back();
        lines.emplace_back();
    } else if (ch == 0x08) {
        if (lines.empty()) return;
        if (lines.back().empty())
            lines.pop_back();
        else
            PopCodePoint(lines.back());
    } else if (ch >= 0x20 || ch == '\t') {
        if (lines.empty()) lines.emplace_back();
        lines.back() += platform::EncodeUtf8(ch);
    } else {
        return;
    }
    lines_->Assign(lines);
    // Typing shows the end of the text, where it lands.
    SetTopLine(MaxTopLine());
}

void TCustomMemo::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case platform::WM_KEYDOWN: {
            std::uint16_t key = std::uint16_t(m.WParam);
            // OnKeyDown may change the key through its reference. Setting it to 0 stops both tab
            // handling and the scroll keys.
            OnKeyDown(this, key, 0);
            if (key != 0 && !HandleTabKey(key)) KeyDown(key);
            return;
        }
        // WM_CHAR carries the code point in WParam.
        case platform::WM_CHAR: TypeChar(char32_t(m.WParam)); return;
        case platform::WM_MOUSEWHEEL: {
            // The delta is the signed high word of WParam, 120 per notch, and positive scrolls up.
            // A smaller nonzero delta still counts as one notch. Example: 240 gives ScrollBy(-6),
            // and -40 gives ScrollBy(3).
            int delta = int(std::int16_t(platform::HiWord(m.WParam)));
            int notches = delta / 120;
            if (notches == 0 && delta != 0) notches = delta > 0 ? 1 : -1;
            ScrollBy(-notches * WheelLines);
            return;
        }
        default: break;
    }
    // Unhandled messages go to the base dispatch, while the ones handled above return without it.
    TWinControl::Dispatch(m);
}

void RegisterMemoClasses(ClassRegistry& registry) { registry.Register<TMemo>("TMemo"); }

}  // namespace framework
