/*
 * Declares a stored skin as a collection item holding its name, version, author, description,
 * shadow and border settings and the packed file bytes, plus the collection that holds such items.
 * Each setter stores its value and then calls Changed, which forwards to the owning TsStoredSkins'
 * OnChange. One callback on the collection therefore hears about every edit to any item. The
 * property table in the source file exposes these same getters and setters by name.
 */
#pragma once

#include <functional>
#include <string>

#include "framework/Collection.h"
#include "framework/PropertyTable.h"
#include "platform/Color.h"

namespace skin {

// A skin kept inside the manager: its facts and a whole packed skin file in "Data".
class TsStoredSkin : public framework::TCollectionItem {
public:
    std::string ClassName() const override { return "TsStoredSkin"; }
    const framework::PropertyTable& Properties() const override;

    const std::string& Name() const { return name_; }
    // Calls Changed even when the new value equals the old one, as every setter here does.
    void SetName(const std::string& v) {
        name_ = v;
        Changed();
    }
    double Version() const { return version_; }
    void SetVersion(double v) {
        version_ = v;
        Changed();
    }
    const std::string& Author() const { return author_; }
    void SetAuthor(const std::string& v) {
        author_ = v;
        Changed();
    }
    const std::string& Description() const { return description_; }
    void SetDescription(const std::string& v) {
        description_ = v;
        Changed();
    }
    int Shadow1Color() const { return shadow1Color_; }
    void SetShadow1Color(int v) {
        shadow1Color_ = v;
        Changed();
    }
    int Shadow1Offset() const { return shadow1Offset_; }
    void SetShadow1Offset(int v) {
        shadow1Offset_ = v;
        Changed();
    }
    int Shadow1Blur() const { return shadow1Blur_; }
    void SetShadow1Blur(int v) {
        shadow1Blur_ = v;
        Changed();
    }
    int Shadow1Transparency() const { return shadow1Transparency_; }
    void SetShadow1Transparency(int v) {
        shadow1Transparency_ = v;
        Changed();
    }
    int BorderColor() const { return borderColor_; }
    void SetBorderColor(int v) {
        borderColor_ = v;
        Changed();
    }
    const framework::ByteList& Data() const { return data_; }
    // Copies the whole byte list in, then reports; there is no partial update of the bytes.
    void SetData(const framework::ByteList& v) {
        data_ = v;
        Changed();
    }

private:
    void Changed();

    std::string name_;
    double version_ = 0;
    std::string author_;
    std::string description_;
    int shadow1Color_ = 0;
    int shadow1Offset_ = 0;
    // -1 is the blur default registered in the property table; the other initializers match their
    // table defaults too.
    int shadow1Blur_ = -1;
    int shadow1Transparency_ = 0;
    int borderColor_ = 0xFF00FF;
    framework::ByteList data_;
};

// The manager's stored skins; any change to an item is reported through OnChange.
class TsStoredSkins : public framework::TCollection {
public:
    // The factory makes every item this collection creates a TsStoredSkin, which Skin relies on
    // when it views an item as one.
    TsStoredSkins() : TCollection(FactoryOf<TsStoredSkin>()) {}
    std::string ClassName() const override { return "TsStoredSkins"; }

    TsStoredSkin& Skin(int index) const { return ItemAs<TsStoredSkin>(index); }
    // The first skin of exactly this name, or null.
    TsStoredSkin* Find(const std::string& name) const;

    // Empty by default; Changed tests it before calling, so leaving it unset is allowed.
    std::function<void()> OnChange;
};

}  // namespace skin
