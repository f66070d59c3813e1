/*
 * Maps class names from form descriptions to factories and builds components by name. Register
 * adds or replaces a factory, and Find scans the entries in registration order. Create runs the
 * factory it finds with the owner, and throws when the name is unknown or the result is null or
 * unowned.
 */
#include "framework/ClassRegistry.h"

#include "framework/Component.h"
#include "framework/IdentMap.h"

namespace framework {

ClassRegistry& ClassRegistry::Default() {
    static ClassRegistry registry;
    return registry;
}

// Names that SameText counts as equal share one entry, so a later registration replaces the
// factory in place and keeps its position.
void ClassRegistry::Register(std::string className, Factory factory) {
    for (Entry& entry : entries_) {
        if (SameText(entry.ClassName, className)) {
            entry.Create = std::move(factory);
            return;
        }
    }
    entries_.push_back(Entry{std::move(className), std::move(factory)});
}

const ClassRegistry::Entry* ClassRegistry::Find(std::string_view className) const {
    for (const Entry& entry : entries_) {
        if (SameText(entry.ClassName, className)) return &entry;
    }
    return nullptr;
}

TComponent& ClassRegistry::Create(std::string_view className, TComponent& owner) const {
    const Entry* entry = Find(className);
    if (entry == nullptr) throw EClassNotFound("Class " + std::string(className) + " not found");
    TComponent* component = entry->Create(&owner);
    if (component == nullptr) {
        throw Exception("Class " + std::string(className) + " could not be created");
    }
    if (component->Owner() != &owner) {
        // A factory that ignored the owner would leak what it made: refuse it.
        delete component;
        throw Exception("Class " + std::string(className) + " did not take its owner");
    }
    return *component;
}

}  // namespace framework
