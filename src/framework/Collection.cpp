/*
 * Keeps a list of owned items made by one factory. Add builds an item, links it back and appends
 * it, while Item, Delete and IndexOf work by position, so later indices drop by one after a
 * Delete.
 */
#include "framework/Collection.h"

#include <stdexcept>
#include <utility>

#include "framework/Exceptions.h"

namespace framework {

// A detached item reports -1; otherwise a linear search of the collection finds it.
int TCollectionItem::Index() const {
    return collection_ != nullptr ? collection_->IndexOf(this) : -1;
}

TCollection::TCollection(ItemFactory factory) : factory_(std::move(factory)) {
    if (!factory_) throw std::invalid_argument("TCollection needs an item factory");
}

TCollectionItem& TCollection::Add() {
    std::unique_ptr<TCollectionItem> item = factory_();
    if (!item) throw Exception("Collection item could not be created");
    // Set before the item is stored, so Index works as soon as Add returns.
    item->collection_ = this;
    items_.push_back(std::move(item));
    return *items_.back();
}

void TCollection::Clear() { items_.clear(); }

void TCollection::Delete(int index) {
    // Item throws EListError on a bad index before erase can run.
    Item(index);  // bounds check
    items_.erase(items_.begin() + index);
}

TCollectionItem& TCollection::Item(int index) const {
    if (index < 0 || index >= Count()) {
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    }
    return *items_[static_cast<std::size_t>(index)];
}

int TCollection::IndexOf(const TCollectionItem* item) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == item) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace framework
