#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/ComboBox.h"
#include "framework/Controls.h"
#include "skin/CtrlSkinData.h"
#include "skinctl/DisabledFace.h"

namespace skinctl {

// The skinned combo box: its face, drop-down button and arrow come from the skin, the entries
// are drawn by the skin's item painter, and the list it opens wears the skin's edit look.
// Without an active skin it looks and behaves like a plain one.
class TsComboBox : public framework::TComboBox {
public:
    explicit TsComboBox(framework::TComponent* owner);
    ~TsComboBox() override;
    std::string ClassName() const override { return "TsComboBox"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();
    void Loaded() override;

    skin::TsCtrlSkinData& SkinData() const { return *skinData_; }
    framework::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(framework::TAlignment a);
    std::uint8_t DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(std::uint8_t v);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }

    bool IsSkinned() const;
    // Hot: focused or under the pointer (the face's state 1).
    bool Hot() const;
    // The state the drop-down button shows: 2 while the list is open, 1 when hot, else 0.
    int ButtonState() const;

    platform::Rect ButtonRect() const override;
    platform::Rect EditRect() const override;
    void WndProc(framework::TMessage& message) override;
    void Dispatch(framework::TMessage& message) override;

    // Draws an entry of the open list with the skin's painter (the skinned list calls it).
    void PaintListItem(platform::Canvas& canvas, int index, const platform::Rect& rect, bool hot);

protected:
    void Paint(platform::Canvas& canvas) override;
    std::unique_ptr<framework::TComboDropDown> CreateDropDown() override;
    void DropDown() override;
    void CloseUp() override;

private:
    void SetMouseAbove(bool above);
    bool PointerStillOver();
    platform::Bitmap32 ComposeFace(const skin::BackgroundInfo& background);
    void PaintDropButton(platform::Bitmap32& face);
    void FitItemHeight();
    // Keys and commands a read-only combo does not take.
    bool SwallowedWhileReadOnly(const framework::TMessage& message) const;

    std::unique_ptr<skin::TsCtrlSkinData> skinData_;
    framework::TAlignment alignment_ = framework::TAlignment::taLeftJustify;
    std::uint8_t disabledKind_ = dkBlended;
    bool readOnly_ = false;
    bool mouseAbove_ = false;
};

}  // namespace skinctl
