#pragma once

#include <string>

#include "framework/Controls.h"

namespace framework {

class TCustomComboBox;

// The list a combo box opens: a top-level popup just below (or above) the combo, as wide as
// the combo. While it is open it holds the mouse capture, so a click anywhere else closes it;
// the keyboard stays with the combo, which hands the list its keys. The combo owns it and
// tells it when to open and close; the list reports picks back through the combo.
// Painting and geometry are virtual so that a skinned list can replace them.
class TComboDropDown : public TCustomControl {
public:
    static constexpr int ScrollBarWidth = 16;
    static constexpr int WheelLines = 3;  // lines per wheel notch

    explicit TComboDropDown(TCustomComboBox& combo);
    ~TComboDropDown() override;
    std::string ClassName() const override { return "TComboDropDown"; }

    TCustomComboBox& Combo() const { return *combo_; }

    // Places the list for the combo's current position and shows it with the mouse capture.
    virtual void Open();
    // Hides it and gives the capture back. Nothing is reported.
    virtual void Close();
    bool IsOpen() const { return open_; }

    // Index of the highlighted entry (the one Enter or a click picks), -1 when none.
    int HotIndex() const { return hotIndex_; }
    void SetHotIndex(int index);
    // First entry shown.
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int index);
    void ScrollBy(int lines) { SetTopIndex(topIndex_ + lines); }
    // Scrolls just enough for the entry to be shown.
    void MakeVisible(int index);
    // Number of entries the list shows at once.
    int VisibleCount() const;
    bool HasScrollBar() const;

    // Geometry, in client coordinates.
    virtual platform::Rect ItemRect(int index) const;
    platform::Rect ScrollBarRect() const;
    platform::Rect ThumbRect() const;
    // The entry under a client point, -1 when none (or the point is on the scroll bar).
    int ItemAtPos(platform::Point p) const;
    // Where the list goes on the screen for a combo at `comboScreen`.
    virtual platform::Rect PlaceBelowOrAbove(const platform::Rect& comboScreen) const;

    // Keys the combo passes on while the list is open; true when the key was used.
    virtual bool HandleKey(std::uint16_t key);

    void Paint(platform::Canvas& canvas) override;
    void WndProc(TMessage& message) override;
    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(platform::CreateParams& params) override;
    virtual void PaintItem(platform::Canvas& canvas, int index, const platform::Rect& rect,
                           bool hot);
    virtual void PaintScrollBar(platform::Canvas& canvas, const platform::Rect& rect);
    // The frame around the entries: its width on every side, and its painting into a canvas
    // over the whole window (window coordinates; the client area is clipped away). The plain
    // list has the one-pixel window frame.
    virtual int FrameWidth() const;
    virtual void PaintFrame(platform::Canvas& canvas, const platform::Rect& window);

    // Mouse state a skinned list may want to show.
    bool draggingThumb_ = false;

private:
    void MouseMessage(TMessage& m);
    void ButtonDown(platform::Point p);
    void ButtonUp(platform::Point p);
    void ScrollBarDown(platform::Point p);
    void DragThumb(int y);
    bool InsideWindow(platform::Point client) const;
    platform::Rect TrackRect() const;
    int MaxTop() const;

    TCustomComboBox* combo_;
    platform::WindowHandle ownerWindow_{};  // the combo's form, which the popup stays above
    bool open_ = false;
    int hotIndex_ = -1;
    int topIndex_ = 0;
    int thumbGrab_ = 0;  // pointer offset inside the thumb while dragging it
};

}  // namespace framework
