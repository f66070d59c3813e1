#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/stations/GuideService.h"
#include "app/stations/StationSearch.h"
#include "framework/Forms.h"
#include "platform/Font.h"

namespace skin {
class TsSkinManager;
class SkinTables;
}  // namespace skin

namespace app {

class StationPlayer;
class TFormTV;

// The station browser's face and keys: a search field, the group choice and the list of the
// stations found, painted with the skin's sections (EDIT for the field, COMBOBOX for the group
// choice, the combo box's list colours and SELECTION for the rows, the menus' frame around it).
// Typing filters by name, group and number; Up, Down, Page Up, Page Down, Home and End move the
// selection; Left and Right choose the group; Enter or a double click plays the selected station
// through the model; Escape closes.
class TStationBrowserView : public framework::TCustomControl {
public:
    static constexpr int RowHeight = 18;
    static constexpr int FieldHeight = 22;
    static constexpr int ScrollBarWidth = 16;
    static constexpr int WheelRows = 3;
    // The square a row's logo is shown in, before the number.
    static constexpr int LogoSide = 16;

    TStationBrowserView(framework::TComponent* owner, StationPlayer& model);
    std::string ClassName() const override { return "TStationBrowserView"; }

    // Where the skin comes from; none: the plain look.
    skin::TsSkinManager* SkinManager = nullptr;
    // The rows' font (the station list's own).
    platform::FontSpec RowFont;
    // Enter, a double click (after the station was tuned) or Escape.
    std::function<void()> OnDone;
    // A station's hint with what it shows now and next; none: the name alone.
    std::function<std::string(std::int32_t station)> StationHint;
    // A station's programmes of today and tomorrow; none: no guide view.
    std::function<std::vector<GuideListLine>(std::int32_t station)> GuideOf;
    // A station's logo for its row (LogoSide square, with alpha), null for none (yet); none:
    // rows without a logo column.
    std::function<const platform::Bitmap32*(std::int32_t station)> LogoOf;

    // The guide view (F2) lists the selected station's programmes in place of the stations, the
    // one on now marked; the arrows, Page Up/Down, Home and End scroll it, F2 or Escape leave it.
    bool GuideShown() const { return guideShown_; }
    void ShowGuide(bool on);
    // The lines shown, and the first one at the top of the list.
    std::vector<GuideListLine> GuideLines() const;
    int GuideTop() const;

    // Takes the model's stations afresh, clears the search and selects the current station.
    void Reset();
    const std::string& Typed() const { return typed_; }
    void SetTyped(std::string typed);
    // The group shown: -1 for all, else an index of Groups().
    int Group() const { return group_; }
    void SetGroup(int group);
    const std::vector<std::string>& Groups() const { return search_.Groups(); }
    // The stations shown, by number, in list order.
    const std::vector<std::int32_t>& Shown() const { return shown_; }
    // The selected row (an index of Shown()), -1 when nothing is shown.
    int Selected() const { return selected_; }
    void SetSelected(int row);
    int TopRow() const { return topRow_; }
    int VisibleRows() const;
    // Plays the selected station and reports done; nothing when no row is selected.
    void TuneSelected();
    // A key as the browser takes it; true when used.
    bool HandleKey(std::uint16_t key);
    void TypeChar(char32_t ch);

    // Geometry in client coordinates.
    platform::Rect FieldRect() const;
    platform::Rect GroupRect() const;
    platform::Rect ListRect() const;
    platform::Rect RowRect(int row) const;
    // The row under a client point, -1 for none.
    int RowAt(platform::Point p) const;
    // A name as it fits `width` pixels of the row font: whole, or cut with "…".
    std::string Fitted(const std::string& text, int width);

    void Paint(platform::Canvas& canvas) override;
    void Dispatch(framework::TMessage& message) override;

protected:
    void CreateParams(platform::CreateParams& params) override;

private:
    void Refilter(bool keepStation);
    void MakeVisible(int row);
    void ScrollBy(int rows);
    void PaintRows(platform::Canvas& canvas, const skin::SkinTables* tables);
    // One row into a bitmap of its size: the entry's face, the logo, number and name.
    platform::Bitmap32 PaintRow(const skin::SkinTables* tables, const platform::Rect& rect,
                                std::int32_t station, bool selected);
    // The room before the number that the logos take, the same in every row.
    int LogoColumn() const;
    void PaintGuide(platform::Canvas& canvas, const skin::SkinTables* tables);
    bool HandleGuideKey(std::uint16_t key);
    // The guide's lines that fit under the station's name.
    int GuideRows() const;
    void PaintLine(platform::Canvas& canvas, const skin::SkinTables* tables,
                   const platform::Rect& rect, const std::string& text, bool selected);
    void PaintField(platform::Canvas& canvas, const skin::SkinTables* tables);
    void PaintGroup(platform::Canvas& canvas, const skin::SkinTables* tables);
    void MouseDownAt(platform::Point p, bool twice);
    void ShowRowHint(platform::Point p);
    const skin::SkinTables* Tables() const;
    // A row's number column: the station's number, as wide as the largest, and a gap.
    std::string NumberColumn(std::int32_t station) const;
    // The room a row leaves for the name after the number column.
    int NameWidth(const platform::Rect& row, const std::string& numberColumn) const;
    int Border() const;
    platform::Rect ThumbRect() const;

    StationPlayer& model_;
    StationSearch search_;
    std::string typed_;
    int group_ = -1;
    std::vector<std::int32_t> shown_;
    int selected_ = -1;
    int topRow_ = 0;
    int numberWidth_ = 1;  // digits of the largest station number
    bool guideShown_ = false;
    // The guide's first line at the top; -1: the programme on now, with the one before it.
    int guideTop_ = -1;
};

// The window the browser lives in: over the main window's video area, above it, with the
// keyboard while it is open. It closes when the main window takes the keyboard back.
class TStationBrowser : public framework::TForm {
public:
    explicit TStationBrowser(TFormTV& main);
    std::string ClassName() const override { return "TStationBrowser"; }

    void Open();
    void CloseBrowser();
    bool IsOpen() const { return Visible(); }
    TStationBrowserView& View() const { return *view_; }

    void Dispatch(framework::TMessage& message) override;

private:
    TFormTV& main_;
    TStationBrowserView* view_;
};

// The main window's station browser, made on first use, opened (Ctrl+F, F3).
TStationBrowser& OpenStationBrowser(TFormTV& form);

}  // namespace app
