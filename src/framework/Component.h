#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Exceptions.h"
#include "framework/MethodTable.h"
#include "framework/Persistent.h"

namespace framework {

// Bad component names and duplicate names within one owner.
class EComponentError : public Exception {
public:
    using Exception::Exception;
};

enum class TOperation { opInsert, opRemove };

// State flags of a component (ComponentState).
enum class ComponentStateFlag : std::uint32_t {
    Loading = 1u << 0,     // its form description is being read
    Destroying = 1u << 1,  // its destructor has started
};

// A named object owned by another component. The owner destroys what it owns in the reverse
// order of creation; a component deleted on its own leaves its owner's list first.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    std::string ClassName() const override { return "TComponent"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    TComponent* Owner() const { return owner_; }

    const std::string& Name() const { return name_; }
    // A valid identifier (or empty), unique among the owner's components.
    void SetName(const std::string& name);

    std::int64_t Tag() const { return tag_; }
    void SetTag(std::int64_t tag) { tag_ = tag; }

    // The owned components, in creation order.
    const std::vector<TComponent*>& Components() const { return components_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* FindComponent(std::string_view name) const;

    bool InState(ComponentStateFlag flag) const;
    bool Loading() const { return InState(ComponentStateFlag::Loading); }
    bool Destroying() const { return InState(ComponentStateFlag::Destroying); }
    // Set and cleared by the form reader around reading a description.
    void SetLoading(bool loading);

    // Called once the whole description is read and every reference resolved.
    virtual void Loaded() {}
    // The reader calls this with the enclosing object block's component before it applies
    // any property. Controls override it to become a child of a parent control.
    virtual void SetParentComponent(TComponent* parent) { (void)parent; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual bool HasParentComponent() const { return GetParentComponent() != nullptr; }
    // Told when a sibling or owned component comes or goes, so references to it can be dropped.
    virtual void Notification(TComponent* component, TOperation operation) {
        (void)component;
        (void)operation;
    }

    // The handlers this component publishes by name (used on the root of a description).
    MethodTable& Methods() { return methods_; }
    const MethodTable& Methods() const { return methods_; }

    // Destroys every owned component, last created first.
    void DestroyComponents();

protected:
    // For a component that tells others about its going inside its own destructor, before
    // this base destructor would mark it: they see it as being destroyed from then on.
    void MarkDestroying() { state_ |= static_cast<std::uint32_t>(ComponentStateFlag::Destroying); }

private:
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    void NotifyAll(TComponent* component, TOperation operation);

    TComponent* owner_ = nullptr;
    std::string name_;
    std::int64_t tag_ = 0;
    std::vector<TComponent*> components_;  // owned; see DestroyComponents
    std::uint32_t state_ = 0;
    MethodTable methods_;
};

}  // namespace framework
