/*
 * Applies a parsed form description to a live root component. The text is first parsed into an
 * ObjectNode tree. FormReader then walks that tree: it creates each nested component through the
 * registry with the root as owner, sets properties through the accessors of the property tables,
 * and records component references as fixups. Fixups are resolved only after the whole tree has
 * been applied, so a reference may name a component declared later in the text, and Loaded() comes
 * after that. Each step runs inside Guarded, which adds the property path and line to failures,
 * and the destructor clears the Loading state on every way out.
 */
#include "framework/FormReader.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "framework/FormLexer.h"
#include "framework/FormParser.h"
#include "framework/PropertyTable.h"
#include "os/ErrorText.h"

namespace framework {

namespace {

// A value the property cannot take; the reader adds which property and where.
class InvalidValue : public std::runtime_error {
public:
    // Thrown by the value handlers without a location; the Guarded around the assignment adds the
    // 'Error reading X.Prop' prefix and the line.
    explicit InvalidValue(const std::string& what = "Invalid property value")
        : std::runtime_error(what) {}
};

[[noreturn]] void ThrowReadError(const std::string& context, const std::string& detail, int line) {
    throw EReadError("Error reading " + context + ": " + detail + " (line " + std::to_string(line) +
                     ")");
}

// Components without a name are shown by their class name in error contexts.
std::string DisplayName(const TComponent& component) {
    return component.Name().empty() ? component.ClassName() : component.Name();
}

// Example: 'Font.Style' gives Font and Style, a name with no dot gives itself alone, and 'a..b'
// keeps an empty middle segment. When no dot is left, dot - start exceeds the remainder and substr
// takes the rest.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        segments.push_back(path.substr(start, dot - start));
        if (dot == std::string::npos) return segments;
        start = dot + 1;
    }
}

// Runs a step of the reader; anything it throws, other than a finished reader error, becomes
// "Error reading <context>: <what> (line N)".
template <typename F>
void Guarded(const std::string& context, int line, F&& step) {
    // An EReadError passes through unchanged, so with nested steps the innermost context wins: an
    // error inside a collection item reads 'Form.Items[2].Caption' and not just 'Form.Items'.
    try {
        step();
    } catch (const EReadError&) {
        throw;
    } catch (const std::exception& e) {
        ThrowReadError(context, e.what(), line);
    }
}

class FormReader {
public:
    FormReader(TComponent& root, const ClassRegistry& registry)
        : root_(root), registry_(registry) {}

    // The reader is a temporary in ReadComponentText, so this runs both after a full read and when
    // Read throws.
    ~FormReader() {
        // Success or failure, nothing stays in the Loading state.
        for (TComponent* component : created_) component->SetLoading(false);
        root_.SetLoading(false);
    }

    void Read(const ObjectNode& node) {
        // Checked with SameText against the root's class; a mismatch is reported before the root
        // is renamed or put in Loading.
        if (!SameText(node.ClassName, root_.ClassName())) {
            ThrowReadError(
                node.Name.empty() ? node.ClassName : node.Name,
                "Class " + node.ClassName + " does not match the root class " + root_.ClassName(),
                node.Line);
        }
        root_.SetLoading(true);
        Guarded(node.Name, node.Line, [&] {
            if (!node.Name.empty()) root_.SetName(node.Name);
        });
        // Order matters: all properties and children come first, then references, then Loaded on
        // created components in creation order, and on the root last, so Loaded sees resolved
        // references.
        ReadBody(root_, node);
        ResolveFixups();
        for (TComponent* component : created_) {
            // Loaded failures are reported with the root block's line, since no single assignment
            // caused them.
            Guarded(DisplayName(*component), node.Line, [&] { component->Loaded(); });
        }
        Guarded(DisplayName(root_), node.Line, [&] { root_.Loaded(); });
    }

private:
    // A component reference held back until every component exists. Target is the object that
    // receives it, either in the root's tree or in a collection item listed in Collections.
    struct Fixup {
        TPersistent* Target;
        const PropertyInfo* Info;
        std::string ComponentName;
        std::string Context;
        int Line;
        // The collections the target lives in: refilling one of them frees the target.
        std::vector<const TCollection*> Collections;
    };

    void ReadBody(TComponent& component, const ObjectNode& node) {
        ApplyProperties(component, node.Properties, DisplayName(component));
        for (const ObjectNode& child : node.Children) ReadChild(component, child);
    }

    // The root owns the new component whatever block it sits in; the enclosing component only
    // becomes its parent.
    void ReadChild(TComponent& parent, const ObjectNode& node) {
        TComponent* component = nullptr;
        try {
            component = &registry_.Create(node.ClassName, root_);
        } catch (const EClassNotFound& e) {
            // An unknown class name is reported in the syntax error form, with the object's line.
            ThrowFormSyntaxError(e.Message(), node.Line);
        } catch (const std::exception& e) {
            ThrowReadError(node.Name.empty() ? node.ClassName : node.Name, e.what(), node.Line);
        }
        component->SetLoading(true);
        // Recorded before naming, so the destructor clears its Loading state even if naming or a
        // later step throws.
        created_.push_back(component);
        const std::string context = node.Name.empty() ? node.ClassName : node.Name;
        Guarded(context, node.Line, [&] {
            // Name first, then parent, both before any property is applied.
            component->SetName(node.Name);
            component->SetParentComponent(&parent);
        });
        ReadBody(*component, node);
    }

    void ApplyProperties(TPersistent& object, const std::vector<PropertyAssignment>& properties,
                         const std::string& context) {
        for (const PropertyAssignment& assignment : properties) {
            // The context grows with each level, e.g. Button1.Font.Size for a property of
            // Button1's Font.
            const std::string where = context + "." + assignment.Name;
            Guarded(where, assignment.Line, [&] { ApplyAssignment(object, assignment, where); });
        }
    }

    // Walks a dotted name through sub-objects to the property it sets.
    void ApplyAssignment(TPersistent& object, const PropertyAssignment& assignment,
                         const std::string& where) {
        // Example: 'Font.Size' looks up Font on the object, steps into that sub-object, and
        // applies the value to Size; an unknown segment fails with its own name.
        const std::vector<std::string> segments = SplitPath(assignment.Name);
        TPersistent* target = &object;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const PropertyInfo* info = target->Properties().Find(segments[i]);
            if (info == nullptr) throw InvalidValue("Property " + segments[i] + " does not exist");
            const bool last = i + 1 == segments.size();
            // A list of strings is written "Items.Strings = (...)".
            const bool stringsSuffix = info->Kind == PropertyKind::Strings &&
                                       i + 2 == segments.size() &&
                                       SameText(segments[i + 1], "Strings");
            // For a Strings property, a single trailing 'Strings' segment stands for the list
            // itself; any other extra segment after it fails below as not existing.
            if (last || stringsSuffix) {
                ApplyValue(*target, *info, assignment.Value, where);
                return;
            }
            // Only Object properties can be walked through; their accessor yields the sub-object
            // on which the next segment is looked up.
            if (info->Kind != PropertyKind::Object) {
                throw InvalidValue("Property " + segments[i + 1] + " does not exist");
            }
            target = &info->As<ObjectAccessor>().Get(*target);
        }
    }

    void ApplyValue(TPersistent& target, const PropertyInfo& info, const PropertyValue& value,
                    const std::string& where) {
        using Type = PropertyValue::Type;
        switch (info.Kind) {
            case PropertyKind::Integer:
            case PropertyKind::Enum:
            // Integer, Enum and Set values all go through one 64-bit integer accessor.
            case PropertyKind::Set: ApplyInt(target, info, value); return;
            case PropertyKind::Boolean: {
                // Only the identifiers True and False are accepted; a number or a quoted 'True'
                // fails.
                const bool isTrue = value.Kind == Type::Ident && SameText(value.Text, "True");
                const bool isFalse = value.Kind == Type::Ident && SameText(value.Text, "False");
                if (!isTrue && !isFalse) throw InvalidValue();
                info.As<ValueAccessor<bool>>().Set(target, isTrue);
                return;
            }
            case PropertyKind::String:
                Require(value, Type::String);
                info.As<ValueAccessor<std::string>>().Set(target, value.Text);
                return;
            case PropertyKind::Float: {
                // An integer literal is accepted and widened, so a Float property can be written
                // as 2.
                if (value.Kind != Type::Float && value.Kind != Type::Integer) throw InvalidValue();
                const double number =
                    value.Kind == Type::Float ? value.Float : static_cast<double>(value.Int);
                info.As<ValueAccessor<double>>().Set(target, number);
                return;
            }
            case PropertyKind::Strings: ApplyStrings(target, info, value); return;
            case PropertyKind::Binary:
                Require(value, Type::Binary);
                info.As<ValueAccessor<ByteList>>().Set(target, value.Bytes);
                return;
            // An Object property cannot be assigned as a whole; its own properties are set through
            // dotted names.
            case PropertyKind::Object: throw InvalidValue();
            case PropertyKind::Collection: ApplyCollection(target, info, value, where); return;
            case PropertyKind::Component:
                Require(value, Type::Ident);
                // Copies collectionStack_, so the fixup can be dropped if an enclosing collection
                // is filled again before resolution.
                fixups_.push_back(
                    Fixup{&target, &info, value.Text, where, value.Line, collectionStack_});
                return;
            case PropertyKind::Event: BindEvent(target, info, value); return;
        }
    }

    static void Require(const PropertyValue& value, PropertyValue::Type type) {
        if (value.Kind != type) throw InvalidValue();
    }

    static void ApplyInt(TPersistent& target, const PropertyInfo& info,
                         const PropertyValue& value) {
        using Type = PropertyValue::Type;
        const IntAccessor& access = info.As<IntAccessor>();
        std::int64_t number = 0;
        // Each name maps to a bit index, e.g. [A, C] with A = 0 and C = 2 gives 1 | 4 = 5. Sets
        // skip the Min/Max check below.
        if (info.Kind == PropertyKind::Set) {
            Require(value, Type::Set);
            for (const std::string& name : value.Names) {
                const auto bit = info.Idents.ValueOf(name);
                if (!bit) throw InvalidValue();
                number |= static_cast<std::int64_t>(std::uint64_t{1} << *bit);
            }
        } else if (value.Kind == Type::Ident) {
            const auto named = info.Idents.ValueOf(value.Text);
            if (!named) throw InvalidValue();
            number = *named;
        } else if (value.Kind == Type::Integer && info.Kind == PropertyKind::Integer) {
            number = value.Int;
        } else {
            throw InvalidValue();
        }
        // Values given by name are range checked too, against the accessor's Min and Max.
        if (info.Kind != PropertyKind::Set && (number < access.Min || number > access.Max)) {
            throw InvalidValue();
        }
        access.Set(target, number);
    }

    static void ApplyStrings(TPersistent& target, const PropertyInfo& info,
                             const PropertyValue& value) {
        Require(value, PropertyValue::Type::List);
        // Every list item must be a quoted string, and the whole list is built before the single
        // Set call.
        StringList lines;
        for (const PropertyValue& item : value.Items) {
            Require(item, PropertyValue::Type::String);
            lines.push_back(item.Text);
        }
        info.As<ValueAccessor<StringList>>().Set(target, lines);
    }

    void ApplyCollection(TPersistent& target, const PropertyInfo& info, const PropertyValue& value,
                         const std::string& where) {
        Require(value, PropertyValue::Type::Collection);
        TCollection& collection = info.As<CollectionAccessor>().Get(target);
        // A collection written twice is filled twice: forget references into the old items.
        std::erase_if(fixups_, [&collection](const Fixup& fixup) {
            return std::find(fixup.Collections.begin(), fixup.Collections.end(), &collection) !=
                   fixup.Collections.end();
        });
        collection.Clear();
        // Pushed while the items are filled, so references read inside them record this
        // collection.
        collectionStack_.push_back(&collection);
        for (std::size_t i = 0; i < value.Collection.size(); ++i) {
            // Each item in the text becomes a new item, in order, with a context such as
            // Form.Columns[0].
            TCollectionItem& item = collection.Add();
            ApplyProperties(item, value.Collection[i].Properties,
                            where + "[" + std::to_string(i) + "]");
        }
        collectionStack_.pop_back();
    }

    void BindEvent(TPersistent& target, const PropertyInfo& info, const PropertyValue& value) {
        Require(value, PropertyValue::Type::Ident);
        // Handlers are looked up only among the methods the root publishes, not on the component
        // that owns the event.
        const MethodTable::Method* method = root_.Methods().Find(value.Text);
        if (method == nullptr) throw InvalidValue("Handler " + value.Text + " not found");
        // A false return from Bind is reported as a handler that does not fit the event.
        if (!info.As<EventAccessor>().Bind(target, method->Name, method->Handler)) {
            throw InvalidValue("Handler " + value.Text + " does not match the event " + info.Name);
        }
    }

    TComponent* FindReferenced(const std::string& name) const {
        // The root can be referenced by its own name; every other name is searched through
        // FindComponent on the root, which owns each component this reader created.
        if (SameText(name, root_.Name())) return &root_;
        return root_.FindComponent(name);
    }

    void ResolveFixups() {
        for (const Fixup& fixup : fixups_) {
            Guarded(fixup.Context, fixup.Line, [&] {
                const ComponentAccessor& access = fixup.Info->As<ComponentAccessor>();
                TComponent* component = nullptr;
                // The identifier nil clears the reference, still through the accessor's Set.
                if (!SameText(fixup.ComponentName, "nil")) {
                    component = FindReferenced(fixup.ComponentName);
                    if (component == nullptr) {
                        throw InvalidValue("Component " + fixup.ComponentName + " not found");
                    }
                    // A component found but not accepted by the accessor fails with the generic
                    // invalid value message.
                    if (!access.Accepts(component)) throw InvalidValue();
                }
                access.Set(*fixup.Target, component);
            });
        }
    }

    TComponent& root_;
    const ClassRegistry& registry_;
    std::vector<TComponent*> created_;
    std::vector<Fixup> fixups_;
    std::vector<const TCollection*> collectionStack_;
};

}  // namespace

void ReadComponentText(TComponent& root, std::string_view text, const ClassRegistry& registry) {
    // The whole text is parsed before the root is touched, so a syntax error leaves the root
    // unchanged.
    const ObjectNode node = ParseFormText(text);
    FormReader(root, registry).Read(node);
}

void ReadComponentFile(TComponent& root, const std::string& path, const ClassRegistry& registry) {
    // Opened in binary mode and read whole, so the lexer gets the bytes unchanged.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw EFOpenError("Cannot open file \"" + path + "\". " + os::ErrorText(errno));
    }
    std::ostringstream content;
    content << file.rdbuf();
    ReadComponentText(root, content.str(), registry);
}

}  // namespace framework
