/*
 * Implements component ownership, naming and state flags. An owner keeps raw pointers to the
 * components it owns. Constructing a component with an owner inserts it, and removing it unlinks
 * both sides; the owner and every other sibling hear about each insertion and removal through
 * Notification. Names must be identifiers and may not repeat within one owner, with FindComponent
 * doing the matching.
 */
#include "framework/Component.h"

#include <algorithm>
#include <memory>

#include "framework/IdentMap.h"
#include "framework/PropertyTable.h"

namespace framework {

namespace {
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// Empty is allowed for an unnamed component; otherwise the name must be an ASCII letter or
// underscore followed by letters, digits or underscores.
bool IsValidName(std::string_view name) {
    if (name.empty()) return true;
    if (!IsIdentStart(name.front())) return false;
    return std::all_of(name.begin(), name.end(), IsIdentChar);
}
}  // namespace

TComponent::TComponent(TComponent* owner) {
    if (owner != nullptr) owner->InsertComponent(this);
}

// The Destroying flag is set before the owned components are freed, so they can see it; they are
// gone before this component leaves its own owner.
TComponent::~TComponent() {
    state_ |= static_cast<std::uint32_t>(ComponentStateFlag::Destroying);
    DestroyComponents();
    if (owner_ != nullptr) owner_->RemoveComponent(this);
}

const PropertyTable& TComponent::ClassProperties() {
    // Name is not a property here: the object header of a description carries it.
    static const PropertyTable table = [] {
        PropertyTable t(TPersistent::ClassProperties());
        t.Int("Tag", &TComponent::Tag, &TComponent::SetTag, 0);
        return t;
    }();
    return table;
}

const PropertyTable& TComponent::Properties() const { return ClassProperties(); }

void TComponent::SetName(const std::string& name) {
    if (name == name_) return;
    if (!IsValidName(name)) throw EComponentError("'" + name + "' is not a valid component name");
    // The uniqueness check runs only for a non-empty name under an owner; finding this same
    // component is not a clash.
    if (owner_ != nullptr && !name.empty()) {
        TComponent* other = owner_->FindComponent(name);
        if (other != nullptr && other != this) {
            throw EComponentError("A component named " + name + " already exists");
        }
    }
    name_ = name;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // An empty name never matches, so unnamed components cannot be looked up.
    if (name.empty()) return nullptr;
    for (TComponent* component : components_) {
        if (SameText(component->Name(), name)) return component;
    }
    return nullptr;
}

bool TComponent::InState(ComponentStateFlag flag) const {
    return (state_ & static_cast<std::uint32_t>(flag)) != 0;
}

void TComponent::SetLoading(bool loading) {
    const auto bit = static_cast<std::uint32_t>(ComponentStateFlag::Loading);
    state_ = loading ? (state_ | bit) : (state_ & ~bit);
}

void TComponent::DestroyComponents() {
    // Always takes the last component, so components are deleted in reverse creation order until
    // none are left.
    while (!components_.empty()) {
        // Take it out of the list first, so its destructor does not look for it again.
        std::unique_ptr<TComponent> last(components_.back());
        RemoveComponent(last.get());
    }
}

// The owner is set before anyone is notified, so handlers already see the new link.
void TComponent::InsertComponent(TComponent* component) {
    component->owner_ = this;
    components_.push_back(component);
    NotifyAll(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it == components_.end()) return;
    components_.erase(it);
    component->owner_ = nullptr;
    NotifyAll(component, TOperation::opRemove);
}

void TComponent::NotifyAll(TComponent* component, TOperation operation) {
    // A copy: a notified component may not change the list, but be safe if it does.
    const std::vector<TComponent*> siblings = components_;
    // The owner hears first, then each sibling except the component itself.
    Notification(component, operation);
    for (TComponent* sibling : siblings) {
        if (sibling != component) sibling->Notification(component, operation);
    }
}

}  // namespace framework
