/*
 * Tests for how components own, name and find each other, and for class registries, property
 * tables and collections. TLoggedComponent writes its own destruction into a vector the test owns,
 * so the order in which an owner frees what it owns can be checked; it also clears its Partner
 * pointer when told that component is being removed. TBase and TDerived each build one static
 * PropertyTable on first use, copied from the parent's table and then extended, so the derived
 * table can give an inherited property a new default. The remaining tests check that names are
 * unique identifiers within an owner regardless of case, that a registry's factory must use the
 * owner it is given, and that collection indexes are range-checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/ClassRegistry.h"
#include "framework/Collection.h"
#include "framework/Component.h"
#include "framework/PropertyTable.h"

namespace framework {
namespace {

// Records its own destruction, and drops a reference to a component that goes away.
class TLoggedComponent : public TComponent {
public:
    // The base constructor registers the new component with its owner (the tests below see it in
    // Components()), and the name goes through SetName, so the same identifier and uniqueness
    // rules apply as for a later rename.
    TLoggedComponent(TComponent* owner, std::string name, std::vector<std::string>& log)
        : TComponent(owner), log_(log) {
        SetName(name);
    }
    // This runs before the TComponent destructor frees what this component owns, so an owner is
    // always logged ahead of its own components: "~Second" comes before "~Inner".
    ~TLoggedComponent() override { log_.push_back("~" + Name()); }
    std::string ClassName() const override { return "TLoggedComponent"; }

    // Only removal of the current Partner matters; any other notification is ignored. The test of
    // deleting a component shows the owner sends this to its remaining components.
    void Notification(TComponent* component, TOperation operation) override {
        if (operation == TOperation::opRemove && component == Partner) Partner = nullptr;
    }

    TComponent* Partner = nullptr;

private:
    // The log belongs to the test and must outlive every component writing to it, which is why
    // each test declares it before the root.
    std::vector<std::string>& log_;
};

TEST(ComponentTest, OwnerDestroysItsComponentsInReverseCreationOrder) {
    std::vector<std::string> log;
    {
        auto root = std::make_unique<TLoggedComponent>(nullptr, "Root", log);
        new TLoggedComponent(root.get(), "First", log);
        auto* second = new TLoggedComponent(root.get(), "Second", log);
        // Inner is not counted in the root's three components; the root frees it only by way of
        // Second.
        new TLoggedComponent(second, "Inner", log);  // owned by Second, not by the root
        new TLoggedComponent(root.get(), "Third", log);
        EXPECT_EQ(root->ComponentCount(), 3);
    }
    // Each logs before its base part frees what it owns.
    EXPECT_EQ(log, (std::vector<std::string>{"~Root", "~Third", "~Second", "~Inner", "~First"}));
}

TEST(ComponentTest, AComponentDeletedFirstLeavesItsOwnerAndIsForgotten) {
    std::vector<std::string> log;
    TLoggedComponent root(nullptr, "Root", log);
    auto* first = new TLoggedComponent(&root, "First", log);
    auto* second = new TLoggedComponent(&root, "Second", log);
    first->Partner = second;
    // Deleting a component directly takes it out of its owner's list and notifies the others, so
    // the owner never frees it a second time.
    delete second;
    EXPECT_EQ(root.Components(), std::vector<TComponent*>{first});
    EXPECT_EQ(root.FindComponent("Second"), nullptr);
    EXPECT_EQ(first->Partner, nullptr);  // told by the owner
    // The name is free again.
    auto* again = new TLoggedComponent(&root, "Second", log);
    EXPECT_EQ(again->Owner(), &root);
}

TEST(ComponentTest, NamesAreIdentifiersUniqueWithinTheOwner) {
    std::vector<std::string> log;
    TLoggedComponent root(nullptr, "Root", log);
    auto* button = new TLoggedComponent(&root, "btnPlay", log);
    auto* other = new TLoggedComponent(&root, "", log);
    // Lookup ignores case: "BTNPLAY" finds "btnPlay".
    EXPECT_EQ(root.FindComponent("BTNPLAY"), button);
    // The unnamed component is never found by the empty name.
    EXPECT_EQ(root.FindComponent(""), nullptr);

    struct Case {
        const char* name;
        const char* message;
    };
    // A duplicate that differs only in case, a leading digit, a space and a dot are each refused,
    // and each with its own message.
    const Case cases[] = {
        {"btnplay", "A component named btnplay already exists"},
        {"1btn", "'1btn' is not a valid component name"},
        {"btn Play", "'btn Play' is not a valid component name"},
        {"btn.Play", "'btn.Play' is not a valid component name"},
    };
    for (const Case& c : cases) {
        try {
            other->SetName(c.name);
            ADD_FAILURE() << "accepted " << c.name;
        } catch (const EComponentError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // A refused rename leaves the old (empty) name in place.
        EXPECT_EQ(other->Name(), "");
    }
    // Only another component's name clashes, so changing the case of its own name is allowed.
    button->SetName("BtnPlay");  // renaming itself is no clash
    // A leading underscore and later digits make a valid identifier.
    other->SetName("_second2");
    EXPECT_EQ(root.FindComponent("_SECOND2"), other);
}

TEST(ComponentTest, RegistryCreatesOwnedComponentsAndNamesUnknownClasses) {
    std::vector<std::string> log;
    TLoggedComponent root(nullptr, "Root", log);
    ClassRegistry registry;
    registry.Register<TComponent>("TComponent");
    // Class names are also looked up ignoring case.
    TComponent& made = registry.Create("tcomponent", root);
    EXPECT_EQ(made.Owner(), &root);
    EXPECT_EQ(root.Components(), std::vector<TComponent*>{&made});
    try {
        registry.Create("TFoo", root);
        FAIL() << "created an unknown class";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), "Class TFoo not found");
    }
    // A factory that ignores the owner is refused rather than leaked.
    registry.Register("TStray", [](TComponent*) -> TComponent* { return new TComponent(nullptr); });
    EXPECT_THROW(registry.Create("TStray", root), Exception);
    EXPECT_EQ(root.ComponentCount(), 1);
}

class TBase : public TPersistent {
public:
    static const PropertyTable& ClassProperties() {
        // The table is built once, on the first call, starting from a copy of the parent's
        // entries, so every instance shares it.
        static const PropertyTable table = [] {
            PropertyTable t(TPersistent::ClassProperties());
            // The default of 100 matches the field's starting value, so a fresh TBase stores no
            // Width.
            t.Int("Width", &TBase::Width, &TBase::SetWidth, 100);
            t.String("Hint", &TBase::Hint, &TBase::SetHint);
            return t;
        }();
        return table;
    }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    int Width() const { return width; }
    void SetWidth(int value) { width = value; }
    std::string Hint() const { return hint; }
    void SetHint(std::string value) { hint = std::move(value); }
    int width = 100;
    std::string hint;
};

class TDerived : public TBase {
public:
    static const PropertyTable& ClassProperties() {
        static const PropertyTable table = [] {
            PropertyTable t(TBase::ClassProperties());
            // With no default the property is always stored, whatever its value.
            t.Int("Height", &TDerived::Height, &TDerived::SetHeight, std::nullopt);
            // Registering an inherited name again replaces that entry where it stands instead of
            // appending one, so Width stays first but takes 320 as its default.
            t.Int("Width", &TBase::Width, &TBase::SetWidth, 320);
            return t;
        }();
        return table;
    }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    int Height() const { return height; }
    void SetHeight(int value) { height = value; }
    int height = 0;
};

TEST(ComponentTest, DerivedTablesExtendTheirBaseAndMayChangeDefaults) {
    const PropertyTable& table = TDerived::ClassProperties();
    ASSERT_EQ(table.All().size(), 3u);
    EXPECT_EQ(table.All()[0].Name, "Width");  // keeps its place, takes the new default
    EXPECT_EQ(table.All()[1].Name, "Hint");
    EXPECT_EQ(table.All()[2].Name, "Height");
    // Find ignores case, and the derived default is seen; the base table keeps its own 100.
    EXPECT_EQ(table.Find("width")->As<IntAccessor>().Default, 320);
    EXPECT_EQ(TBase::ClassProperties().Find("Width")->As<IntAccessor>().Default, 100);
    EXPECT_EQ(TBase::ClassProperties().Find("Height"), nullptr);

    TDerived object;
    object.SetWidth(320);
    // Whether a value is stored depends on the table asked: 320 equals the derived default but
    // differs from the base's 100.
    EXPECT_FALSE(table.Find("Width")->IsStored(object));
    EXPECT_TRUE(TBase::ClassProperties().Find("Width")->IsStored(object));
    // Hint is empty and was registered without a default, and is not stored.
    EXPECT_FALSE(table.Find("Hint")->IsStored(object));
    EXPECT_TRUE(table.Find("Height")->IsStored(object));  // no default: always stored
}

TEST(ComponentTest, CollectionItemsAreBoundsChecked) {
    TCollection collection(TCollection::FactoryOf<TCollectionItem>());
    TCollectionItem& first = collection.Add();
    collection.Add();
    EXPECT_EQ(first.Collection(), &collection);
    EXPECT_EQ(collection.Item(1).Index(), 1);
    // With two items, both -1 and 2 fall outside 0..1 and must throw with the index in the
    // message.
    for (int index : {-1, 2}) {
        try {
            collection.Item(index);
            ADD_FAILURE() << index;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
        }
    }
    collection.Delete(0);
    // Deleting the first item renumbers the rest, so the former item 1 now reports index 0.
    EXPECT_EQ(collection.Item(0).Index(), 0);
    // Only one item remains, so index 1 is out of range.
    EXPECT_THROW(collection.Delete(1), EListError);
}

}  // namespace
}  // namespace framework
