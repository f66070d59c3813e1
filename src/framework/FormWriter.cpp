/*
 * Serialises a root component and the components it owns back into the text form that
 * ReadComponentText reads. FormWriter appends indented lines to one string. Each object block
 * lists its stored properties, with sub-object properties flattened into dotted names, and then
 * the blocks of owned components whose parent is that component. One-line values go through
 * FormatValue; string lists, binary data and collections each take several lines. A value that
 * cannot be written throws Exception, and WriteComponentFile opens the file only after the whole
 * text is built.
 */
#include "framework/FormWriter.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string_view>

#include "framework/PropertyTable.h"
#include "os/ErrorText.h"
#include "platform/text/Utf8.h"

namespace framework {

namespace {

constexpr int kIndent = 2;
// 64 hex digits, that is 32 bytes, per line of binary data.
constexpr std::size_t kHexPerLine = 64;

// Printable ASCII goes in quotes; other characters as #code so the file stays plain ASCII.
// Bytes that are not UTF-8 go in the quotes untouched: the reader takes them back as they are.
std::string QuoteString(std::string_view text) {
    std::string out;
    bool inQuotes = false;
    const auto openQuotes = [&] {
        if (!inQuotes) out.push_back('\'');
        inQuotes = true;
    };
    const auto closeQuotes = [&] {
        if (inQuotes) out.push_back('\'');
        inQuotes = false;
    };
    // Example: It's é becomes 'It''s '#233: the quote is doubled inside the quotes, and the
    // two-byte é is written as its code point outside them.
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Decoded at every position but used only when the byte is not printable ASCII.
        const platform::Utf8Sequence sequence = platform::ReadUtf8(text, i);
        if (c >= 0x20 && c < 0x7F) {
            openQuotes();
            out.push_back(static_cast<char>(c));
            if (c == '\'') out.push_back('\'');
            ++i;
        } else if (sequence.WellFormed) {
            closeQuotes();
            out += "#" + std::to_string(std::uint32_t(sequence.CodePoint));
            i += sequence.Length;
        } else {
            openQuotes();
            out.push_back(static_cast<char>(c));
            ++i;
        }
    }
    // Only empty input leaves out empty and no quote open, so the explicit pair is returned.
    if (out.empty()) return "''";
    closeQuotes();
    return out;
}

std::string FormatFloat(const std::string& name, double value) {
    if (!std::isfinite(value)) throw Exception("Property " + name + " is not a finite number");
    char buffer[64];
    // Without a format, to_chars gives the shortest text that reads back as the same double, e.g.
    // 0.1 or 1e+20; the exponent marker is then uppercased, giving 1E+20.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    const std::size_t e = text.find('e');
    if (e != std::string::npos) text[e] = 'E';
    // Keep it a real number to the reader: 2 is written 2.0.
    if (text.find_first_of(".E") == std::string::npos) text += ".0";
    return text;
}

class FormWriter {
public:
    explicit FormWriter(const TComponent& root) : root_(root) {}

    std::string Write() {
        WriteObject(root_, 0);
        return std::move(out_);
    }

private:
    void Line(int indent, const std::string& text) {
        out_.append(static_cast<std::size_t>(indent), ' ');
        out_ += text;
        out_ += '\n';
    }

    // The block a component of the root is written in: its parent's, if the root owns that.
    const TComponent* BlockOf(const TComponent& component) const {
        const TComponent* parent = component.GetParentComponent();
        // Example: a label whose parent is Panel1 goes inside Panel1's block when the root owns
        // Panel1; no parent, a parent outside the root's ownership, or the component itself as
        // parent puts it at root level.
        if (parent != nullptr && parent != &component && parent->Owner() == &root_) return parent;
        return &root_;
    }

    void WriteObject(const TComponent& component, int indent) {
        const std::string header = component.Name().empty()
                                       ? component.ClassName()
                                       : component.Name() + ": " + component.ClassName();
        Line(indent, "object " + header);
        WriteProperties(component, "", indent + kIndent);
        // Children are found by scanning every component the root owns, so their order follows
        // root_.Components().
        for (const TComponent* child : root_.Components()) {
            if (BlockOf(*child) == &component) WriteObject(*child, indent + kIndent);
        }
        Line(indent, "end");
    }

    void WriteProperties(const TPersistent& object, const std::string& prefix, int indent) {
        for (const PropertyInfo& info : object.Properties().All()) {
            // Object properties are walked regardless of IsStored; their members come out as
            // Font.Size style names at the same indent, the dotted paths the reader walks.
            if (info.Kind == PropertyKind::Object) {
                WriteProperties(info.As<ObjectAccessor>().Get(object), prefix + info.Name + ".",
                                indent);
            } else if (info.IsStored(object)) {
                WriteProperty(object, info, prefix + info.Name, indent);
            }
        }
    }

    void WriteProperty(const TPersistent& object, const PropertyInfo& info, const std::string& name,
                       int indent) {
        switch (info.Kind) {
            case PropertyKind::Strings: WriteStrings(object, info, name, indent); return;
            case PropertyKind::Binary: WriteBinary(object, info, name, indent); return;
            case PropertyKind::Collection: WriteCollection(object, info, name, indent); return;
            default: Line(indent, name + " = " + FormatValue(object, info, name)); return;
        }
    }

    std::string FormatValue(const TPersistent& object, const PropertyInfo& info,
                            const std::string& name) const {
        switch (info.Kind) {
            case PropertyKind::Integer: {
                const std::int64_t value = info.As<IntAccessor>().Get(object);
                // An Integer value that has a name in the table is written by that name, otherwise
                // as a decimal number.
                return info.Idents.NameOf(value).value_or(std::to_string(value));
            }
            case PropertyKind::Enum: {
                const std::int64_t value = info.As<IntAccessor>().Get(object);
                auto ident = info.Idents.NameOf(value);
                if (!ident) throw Exception("Property " + name + " has no name for its value");
                return *ident;
            }
            case PropertyKind::Set: return FormatSet(object, info, name);
            case PropertyKind::Boolean:
                return info.As<ValueAccessor<bool>>().Get(object) ? "True" : "False";
            case PropertyKind::String:
                return QuoteString(info.As<ValueAccessor<std::string>>().Get(object));
            case PropertyKind::Float:
                return FormatFloat(name, info.As<ValueAccessor<double>>().Get(object));
            case PropertyKind::Component: {
                const TComponent* target = info.As<ComponentAccessor>().Get(object);
                if (target->Name().empty()) {
                    throw Exception("Property " + name + " refers to a component without a name");
                }
                return target->Name();
            }
            case PropertyKind::Event: return info.As<EventAccessor>().HandlerName(object);
            default: throw Exception("Property " + name + " cannot be written on one line");
        }
    }

    static std::string FormatSet(const TPersistent& object, const PropertyInfo& info,
                                 const std::string& name) {
        const auto bits = static_cast<std::uint64_t>(info.As<IntAccessor>().Get(object));
        std::uint64_t written = 0;
        std::string text = "[";
        // Several identifiers may share a bit, and written makes the first entry win. Example:
        // bits 5 with A = 0 and C = 2 gives [A, C].
        for (const auto& [ident, bit] : info.Idents.Entries()) {
            const std::uint64_t mask = std::uint64_t{1} << bit;
            if ((bits & mask) == 0 || (written & mask) != 0) continue;
            if (written != 0) text += ", ";
            text += ident;
            written |= mask;
        }
        // A set bit that no identifier covered leaves written different from bits.
        if (written != bits) throw Exception("Property " + name + " holds an unnamed element");
        return text + "]";
    }

    void WriteStrings(const TPersistent& object, const PropertyInfo& info, const std::string& name,
                      int indent) {
        const StringList lines = info.As<ValueAccessor<StringList>>().Get(object);
        Line(indent, name + ".Strings = (");
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The closing parenthesis goes on the last line: 'Lines.Strings = (', then 'a', then
            // 'b' followed by ')'.
            Line(indent + kIndent, QuoteString(lines[i]) + (i + 1 == lines.size() ? ")" : ""));
        }
    }

    void WriteBinary(const TPersistent& object, const PropertyInfo& info, const std::string& name,
                     int indent) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        const ByteList bytes = info.As<ValueAccessor<ByteList>>().Get(object);
        Line(indent, name + " = {");
        std::string hex;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            hex += kHex[bytes[i] >> 4];
            hex += kHex[bytes[i] & 0x0F];
            const bool lastByte = i + 1 == bytes.size();
            // Example: 40 bytes give one line of 64 digits, then a line of 16 digits followed by
            // '}'.
            if (hex.size() == kHexPerLine || lastByte) {
                Line(indent + kIndent, hex + (lastByte ? "}" : ""));
                hex.clear();
            }
        }
    }

    void WriteCollection(const TPersistent& object, const PropertyInfo& info,
                         const std::string& name, int indent) {
        const TCollection& collection = info.As<CollectionAccessor>().Get(object);
        Line(indent, name + " = <");
        for (int i = 0; i < collection.Count(); ++i) {
            Line(indent + kIndent, "item");
            WriteProperties(collection.Item(i), "", indent + 2 * kIndent);
            // The closing '>' is joined to the last item's end.
            Line(indent + kIndent, i + 1 == collection.Count() ? "end>" : "end");
        }
    }

    const TComponent& root_;
    std::string out_;
};

}  // namespace

std::string WriteComponentText(const TComponent& root) { return FormWriter(root).Write(); }

void WriteComponentFile(const TComponent& root, const std::string& path) {
    // The text is built first, so a value that cannot be written throws before the file is opened
    // and truncated.
    const std::string text = WriteComponentText(root);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw EFOpenError("Cannot create file \"" + path + "\". " + os::ErrorText(errno));
    file << text;
    // Flushing makes any write error show up here, while the path is still known for the message.
    if (!file.flush())
        throw EFOpenError("Cannot write file \"" + path + "\". " + os::ErrorText(errno));
}

}  // namespace framework
