/*
 * Turns the lexer's tokens into an ObjectNode tree by recursive descent. ParseRoot reads one
 * object block and then demands the end of the text. ParseObject reads a header, then property
 * assignments, then nested object blocks, and ParseValue picks the value form from its first
 * token. Each method reads Current() and advances with Take(), so it leaves the lexer on the first
 * token after what it consumed. Objects and collections count as nesting levels, and a depth past
 * kMaxDepth is refused; every error goes through ThrowFormSyntaxError with the current token's
 * line.
 */
#include "framework/FormParser.h"

#include <utility>

#include "framework/FormLexer.h"

namespace framework {

namespace {

// Deeper nesting than this is not a form anybody drew; refuse it before the stack does.
constexpr int kMaxDepth = 200;

class FormParser {
public:
    explicit FormParser(std::string_view text) : lexer_(text) {}

    ObjectNode ParseRoot() {
        ObjectNode root = ParseObject(0);
        // Anything left after the root's 'end', such as a second object block, is refused here.
        if (lexer_.Current().Kind != FormToken::Type::End) Fail("End of text expected");
        return root;
    }

private:
    const FormToken& Current() const { return lexer_.Current(); }

    [[noreturn]] void Fail(const std::string& what) const {
        ThrowFormSyntaxError(what, Current().Line);
    }

    void Expect(char symbol) {
        if (!Current().Is(symbol)) Fail("'" + std::string(1, symbol) + "' expected");
        lexer_.Take();
    }

    std::string ExpectIdent(const char* what) {
        if (Current().Kind != FormToken::Type::Ident) Fail(std::string(what) + " expected");
        return lexer_.Take().Text;
    }

    void CheckDepth(int depth) const {
        if (depth > kMaxDepth) Fail("Description nested too deeply");
    }

    bool AtObjectStart() const {
        return Current().IsKeyword("object") || Current().IsKeyword("inherited") ||
               Current().IsKeyword("inline");
    }

    // Header forms: 'object Button1: TButton' gives Name Button1 and ClassName TButton, while
    // 'object TButton' leaves Name empty. The node's Line is the line of the 'object' keyword.
    ObjectNode ParseObject(int depth) {
        CheckDepth(depth);
        ObjectNode node;
        node.Line = Current().Line;
        if (Current().IsKeyword("inherited") || Current().IsKeyword("inline")) {
            Fail("Inherited and inline objects are not supported");
        }
        if (!Current().IsKeyword("object")) Fail("'object' expected");
        lexer_.Take();
        std::string first = ExpectIdent("Class name");
        // A colon after the first identifier means that identifier was the name and the class
        // follows.
        if (Current().Is(':')) {
            lexer_.Take();
            node.Name = std::move(first);
            node.ClassName = ExpectIdent("Class name");
        } else {
            node.ClassName = std::move(first);
        }
        // Properties come before any child block; an assignment placed after a child is not read
        // by this loop and ends in the 'end' check below.
        ParseProperties(node.Properties, depth);
        while (AtObjectStart()) node.Children.push_back(ParseObject(depth + 1));
        if (!Current().IsKeyword("end")) Fail("'end' expected");
        lexer_.Take();
        return node;
    }

    // Assignments up to the next "object", "end" or the end of a collection item.
    void ParseProperties(std::vector<PropertyAssignment>& out, int depth) {
        // Stops at any token that cannot start an assignment and leaves it to the caller: a
        // keyword that opens an object, 'end', or a symbol.
        while (Current().Kind == FormToken::Type::Ident && !AtObjectStart() &&
               !Current().IsKeyword("end")) {
            PropertyAssignment assignment;
            assignment.Line = Current().Line;
            assignment.Name = lexer_.Take().Text;
            Expect('=');
            assignment.Value = ParseValue(depth);
            out.push_back(std::move(assignment));
        }
    }

    // The first token picks the form: '[' is a set, '(' a list, '{' binary, '<' a collection, and
    // anything else a scalar. Line is then set to the line of that first token.
    PropertyValue ParseValue(int depth) {
        const int line = Current().Line;
        PropertyValue value;
        if (Current().Is('[')) {
            value = ParseSet();
        } else if (Current().Is('(')) {
            value = ParseList();
        } else if (Current().Is('{')) {
            // The lexer reads binary data itself, from the current '{' through the closing '}'.
            value = PropertyValue::MakeBinary(lexer_.TakeBinary());
        } else if (Current().Is('<')) {
            value = ParseCollection(depth);
        } else {
            value = ParseScalar();
        }
        value.Line = line;
        return value;
    }

    PropertyValue ParseScalar() {
        switch (Current().Kind) {
            case FormToken::Type::Integer: return PropertyValue::MakeInteger(lexer_.Take().Int);
            case FormToken::Type::Float: return PropertyValue::MakeFloat(lexer_.Take().Float);
            case FormToken::Type::Ident: return PropertyValue::MakeIdent(lexer_.Take().Text);
            case FormToken::Type::String: return PropertyValue::MakeString(ParseStringSum());
            // Fail never returns, so no value is needed after the switch.
            default: Fail("Property value expected");
        }
    }

    // 'first part ' +
    //   'second part'
    std::string ParseStringSum() {
        // Example: 'ab' + 'cd' + 'e' arrives as three String tokens and is joined to abcde; a '+'
        // followed by anything but a string fails.
        std::string text = lexer_.Take().Text;
        while (Current().Is('+')) {
            lexer_.Take();
            if (Current().Kind != FormToken::Type::String) Fail("String expected");
            text += lexer_.Take().Text;
        }
        return text;
    }

    PropertyValue ParseSet() {
        Expect('[');
        std::vector<std::string> names;
        // An empty set '[]' is allowed; otherwise names are separated by commas, with no trailing
        // comma.
        if (!Current().Is(']')) {
            names.push_back(ExpectIdent("Identifier"));
            while (Current().Is(',')) {
                lexer_.Take();
                names.push_back(ExpectIdent("Identifier"));
            }
        }
        Expect(']');
        return PropertyValue::MakeSet(std::move(names));
    }

    PropertyValue ParseList() {
        Expect('(');
        std::vector<PropertyValue> items;
        // Items are scalars only, with no separators between them, e.g. ('a' 'b' 3).
        while (!Current().Is(')')) {
            // Checked here so that a list cut off by the end of the text reports the missing ')'
            // and not a missing value.
            if (Current().Kind == FormToken::Type::End) Fail("')' expected");
            const int line = Current().Line;
            items.push_back(ParseScalar());
            items.back().Line = line;
        }
        Expect(')');
        return PropertyValue::MakeList(std::move(items));
    }

    PropertyValue ParseCollection(int depth) {
        // A collection counts as one more nesting level, and its items' properties are parsed at
        // that level.
        CheckDepth(depth + 1);
        Expect('<');
        std::vector<CollectionItemValue> items;
        // Shape: '< item A = 1 end item A = 2 end >'. Each 'item' token supplies its item's line.
        while (Current().IsKeyword("item")) {
            CollectionItemValue item;
            item.Line = lexer_.Take().Line;
            ParseProperties(item.Properties, depth + 1);
            if (!Current().IsKeyword("end")) Fail("'end' expected");
            lexer_.Take();
            items.push_back(std::move(item));
        }
        Expect('>');
        return PropertyValue::MakeCollection(std::move(items));
    }

    FormLexer lexer_;
};

}  // namespace

ObjectNode ParseFormText(std::string_view text) { return FormParser(text).ParseRoot(); }

}  // namespace framework
