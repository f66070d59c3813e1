#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/Persistent.h"

namespace framework {

class TCollection;

// An element of a collection: a persistent object with its own property table.
class TCollectionItem : public TPersistent {
public:
    std::string ClassName() const override { return "TCollectionItem"; }

    TCollection* Collection() const { return collection_; }
    int Index() const;

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
};

// A list of items of one class, created through the collection itself (a form description
// writes "Items = < item ... end item ... end >").
class TCollection : public TPersistent {
public:
    using ItemFactory = std::function<std::unique_ptr<TCollectionItem>()>;

    explicit TCollection(ItemFactory factory);

    // A collection of TItem, which must be default-constructible.
    template <typename TItem>
    static ItemFactory FactoryOf() {
        return [] { return std::make_unique<TItem>(); };
    }

    std::string ClassName() const override { return "TCollection"; }

    TCollectionItem& Add();
    void Clear();
    void Delete(int index);
    int Count() const { return static_cast<int>(items_.size()); }
    // Bounds-checked: "List index out of bounds (%d)".
    TCollectionItem& Item(int index) const;

    template <typename TItem>
    TItem& ItemAs(int index) const {
        return dynamic_cast<TItem&>(Item(index));
    }

    int IndexOf(const TCollectionItem* item) const;

private:
    ItemFactory factory_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
};

}  // namespace framework
