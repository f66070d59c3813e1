/*
 * Exercises the framework's reader and writer of form descriptions on small test classes that
 * publish their properties through PropertyTable: creation order and parenting, late resolution of
 * component references, events bound through the root's published methods, error messages with
 * their line numbers, decoding of every value kind, collections, the state after a failed read,
 * round trips through text and files, and writing only values that differ from their defaults. The
 * test components append to a shared log as their setters, SetParentComponent and Loaded run, so
 * tests compare the exact order of calls. TTestForm is the root each description reads into; the
 * fixture registers the two creatable classes by name and clears the log before each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/ClassRegistry.h"
#include "framework/ColorIdents.h"
#include "framework/Component.h"
#include "framework/FormReader.h"
#include "framework/FormWriter.h"
#include "framework/PropertyTable.h"

namespace framework {
namespace {

// What the test components did, in order.
std::vector<std::string>& Log() {
    // A function-local static, so it outlives each test; the fixture clears it in SetUp.
    static std::vector<std::string> log;
    return log;
}

enum class TAlign { alNone, alTop, alBottom, alClient };
const IdentMap& AlignIdents() {
    // Names listed in the enum's order, so alClient reads back as TAlign::alClient.
    static const IdentMap idents = IdentMap::Sequence({"alNone", "alTop", "alBottom", "alClient"});
    return idents;
}

// A nested persistent object reached through dotted paths such as Font.Height; its table defaults
// equal its field initialisers, so an untouched font writes nothing.
class TTestFont : public TPersistent {
public:
    std::string ClassName() const override { return "TTestFont"; }
    const PropertyTable& Properties() const override {
        // Built once on first use and shared by every instance, starting from TPersistent's
        // properties.
        static const PropertyTable table = [] {
            PropertyTable t(TPersistent::ClassProperties());
            t.Int("Height", &TTestFont::Height, &TTestFont::SetHeight, -11);
            t.String("Name", &TTestFont::Name, &TTestFont::SetName, "MS Sans Serif");
            return t;
        }();
        return table;
    }
    int Height() const { return height_; }
    void SetHeight(int height) { height_ = height; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

private:
    int height_ = -11;
    std::string name_ = "MS Sans Serif";
};

// One entry of a Columns collection; Target holds a component reference the reader can fill with a
// component defined later in the text.
class TTestItem : public TCollectionItem {
public:
    std::string ClassName() const override { return "TTestItem"; }
    const PropertyTable& Properties() const override {
        static const PropertyTable table = [] {
            PropertyTable t(TPersistent::ClassProperties());
            t.String("Caption", &TTestItem::Caption, &TTestItem::SetCaption);
            // The default 20 equals the initial width_, so an item with no Width line keeps 20 and
            // writes none.
            t.Int("Width", &TTestItem::Width, &TTestItem::SetWidth, 20);
            t.Component("Target", &TTestItem::Target, &TTestItem::SetTarget);
            return t;
        }();
        return table;
    }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    int Width() const { return width_; }
    void SetWidth(int width) { width_ = width; }
    TComponent* Target() const { return target_; }
    void SetTarget(TComponent* target) { target_ = target; }

private:
    std::string caption_;
    int width_ = 20;
    TComponent* target_ = nullptr;
};

// A control-like component: it has a parent, positions, texts of every kind and events.
class TTestControl : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TTestControl"; }
    // One table per class, built on first use from TComponent's table; TTestWindow extends it, and
    // the defaults given here decide which values the writer leaves out.
    static const PropertyTable& ClassProperties() {
        static const PropertyTable table = [] {
            PropertyTable t(TComponent::ClassProperties());
            t.Int("Left", &TTestControl::Left, &TTestControl::SetLeft, 0);
            t.Int("Top", &TTestControl::Top, &TTestControl::SetTop, 0);
            t.Int("Width", &TTestControl::Width, &TTestControl::SetWidth, 100);
            t.Bool("Visible", &TTestControl::Visible, &TTestControl::SetVisible, true);
            t.Enum("Align", &TTestControl::Align, &TTestControl::SetAlign, TAlign::alNone,
                   AlignIdents());
            t.String("Caption", &TTestControl::Caption, &TTestControl::SetCaption);
            // Color accepts a number or a name from ColorIdents; the default 0xFF00000F is what
            // clBtnFace reads as in the tests below.
            t.Int("Color", &TTestControl::Color, &TTestControl::SetColor, 0xFF00000F,
                  ColorIdents());
            t.Float("Ratio", &TTestControl::Ratio, &TTestControl::SetRatio, 1.0);
            // Items holds a string list, and Data raw bytes written as hexadecimal between braces.
            t.Strings("Items", &TTestControl::Items, &TTestControl::SetItems);
            t.Binary("Data", &TTestControl::Data, &TTestControl::SetData);
            // Font and Columns have getters only, so the reader fills the objects the control
            // already owns.
            t.Object("Font", &TTestControl::Font);
            t.Collection("Columns", &TTestControl::Columns);
            t.Component("Buddy", &TTestControl::Buddy, &TTestControl::SetBuddy);
            t.Event("OnClick", &TTestControl::OnClick);
            return t;
        }();
        return table;
    }
    const PropertyTable& Properties() const override { return ClassProperties(); }

    // Logs before storing, so the log shows a child receives its parent before any of its own
    // properties.
    void SetParentComponent(TComponent* parent) override {
        Log().push_back(Name() + ".Parent=" + parent->Name());
        parent_ = parent;
    }
    TComponent* GetParentComponent() const override { return parent_; }
    // Logs the loading flag and the buddy's caption, which show whether Loaded runs while still
    // loading and after references and later components were filled in.
    void Loaded() override {
        Log().push_back(Name() + ".Loaded" + (Loading() ? "(loading)" : "") +
                        (buddy_ != nullptr ? " buddy=" + buddy_->Caption() : ""));
    }

    int Left() const { return left_; }
    // Logs the current parent's name, or ? for none, and the loading flag, showing what the setter
    // sees when the reader calls it.
    void SetLeft(int left) {
        Log().push_back(Name() + ".Left in " + (parent_ ? parent_->Name() : "?") +
                        (Loading() ? " (loading)" : ""));
        left_ = left;
    }
    int Top() const { return top_; }
    void SetTop(int top) {
        Log().push_back(Name() + ".Top");
        top_ = top;
    }
    int Width() const { return width_; }
    void SetWidth(int width) {
        // A setter that throws shows how the reader wraps such failures with the component, the
        // property and the line.
        if (width < 0) throw EConvertError("'" + std::to_string(width) + "' is not a valid width");
        width_ = width;
    }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align) { align_ = align; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    std::uint32_t Color() const { return color_; }
    void SetColor(std::uint32_t color) { color_ = color; }
    double Ratio() const { return ratio_; }
    void SetRatio(double ratio) { ratio_ = ratio; }
    StringList Items() const { return items_; }
    void SetItems(const StringList& items) { items_ = items; }
    ByteList Data() const { return data_; }
    void SetData(const ByteList& data) { data_ = data; }
    TTestFont& Font() const { return *font_; }
    TCollection& Columns() const { return *columns_; }
    TTestControl* Buddy() const { return buddy_; }
    void SetBuddy(TTestControl* buddy) { buddy_ = buddy; }

    TNotifyEvent OnClick;

private:
    TComponent* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 100;
    bool visible_ = true;
    TAlign align_ = TAlign::alNone;
    std::string caption_;
    std::uint32_t color_ = 0xFF00000F;
    double ratio_ = 1.0;
    StringList items_;
    ByteList data_;
    // Each control owns its font and its collection; the collection makes TTestItem entries.
    std::unique_ptr<TTestFont> font_ = std::make_unique<TTestFont>();
    std::unique_ptr<TCollection> columns_ =
        std::make_unique<TCollection>(TCollection::FactoryOf<TTestItem>());
    TTestControl* buddy_ = nullptr;
};

// A narrow integer and a set, on a class of its own.
class TTestWindow : public TTestControl {
public:
    // The constructor sets 320 to match the redeclared default, so a window left at 320 writes no
    // Width.
    explicit TTestWindow(TComponent* owner) : TTestControl(owner) { SetWidth(320); }
    std::string ClassName() const override { return "TTestWindow"; }
    static const PropertyTable& ClassProperties() {
        static const PropertyTable table = [] {
            PropertyTable t(TTestControl::ClassProperties());
            // Redeclaring Width gives this class and its descendants the default 320.
            t.Int("Width", &TTestControl::Width, &TTestControl::SetWidth, 320);  // new default
            // Level is an 8-bit signed value, so -128 fits and 128 is refused.
            t.Int("Level", &TTestWindow::Level, &TTestWindow::SetLevel, 0);
            // The set is a bit mask in listed order, biSystemMenu as bit 0 up to biHelp as bit 3;
            // the default 0x7 is the first three.
            t.Set("BorderIcons", &TTestWindow::BorderIcons, &TTestWindow::SetBorderIcons, 0x7u,
                  IdentMap::Sequence({"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}));
            return t;
        }();
        return table;
    }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    std::int8_t Level() const { return level_; }
    void SetLevel(std::int8_t level) { level_ = level; }
    std::uint8_t BorderIcons() const { return icons_; }
    void SetBorderIcons(std::uint8_t icons) { icons_ = icons; }

private:
    std::int8_t level_ = 0;
    std::uint8_t icons_ = 0x7;
};

// The root of the descriptions: it publishes the handlers the events bind to.
class TTestForm : public TTestWindow {
public:
    // Publishes ButtonClick as a handler events can bind to by name, and WrongShape, whose int
    // parameter cannot match a notify event.
    TTestForm() : TTestWindow(nullptr) {
        Methods().Add("ButtonClick", this, &TTestForm::ButtonClick);
        Methods().Add<void(int)>("WrongShape", [](int) {});
    }
    std::string ClassName() const override { return "TTestForm"; }
    // Does not call the inherited Loaded, so the root logs only root.Loaded.
    void Loaded() override { Log().push_back("root.Loaded"); }
    void ButtonClick(TObject* sender) {
        // Records the sender's name so tests can see which component fired.
        Clicks.push_back(dynamic_cast<TComponent*>(sender)->Name());
    }
    std::vector<std::string> Clicks;
};

class FormReaderTest : public ::testing::Test {
protected:
    // Only these two classes are registered, so an object of any other class in a description is
    // refused; the root is the form passed in and is not created from the registry.
    void SetUp() override {
        Log().clear();
        registry.Register<TTestControl>("TTestControl");
        registry.Register<TTestWindow>("TTestWindow");
    }

    void Read(TTestForm& form, const std::string& text) { ReadComponentText(form, text, registry); }

    // The message of the error reading text raises (empty if it reads).
    std::string ReadError(const std::string& text) {
        TTestForm form;
        try {
            Read(form, text);
        } catch (const EReadError& e) {
            return e.Message();
        }
        return "";
    }

    // Throws when the name is missing or names another class, instead of returning null.
    TTestControl& Control(const TComponent& root, const std::string& name) {
        auto* control = dynamic_cast<TTestControl*>(root.FindComponent(name));
        if (control == nullptr) throw std::runtime_error("no control " + name);
        return *control;
    }

    ClassRegistry registry;
};

// Main.Left logs ? because the root has no parent; each child logs its parent before its own
// properties, and the Loaded calls come only after the whole text is read, in creation order, with
// the root last.
TEST_F(FormReaderTest, CreatesInDescriptionOrderWithParentBeforeProperties) {
    TTestForm form;
    Read(form,
         "object Main: TTestForm\n"
         "  Left = 5\n"
         "  object Panel: TTestWindow\n"
         "    Left = 10\n"
         "    object Button: TTestControl\n"
         "      Top = 2\n"
         "      Left = 3\n"
         "    end\n"
         "  end\n"
         "  object Timer: TTestControl\n"
         "  end\n"
         "end\n");
    EXPECT_EQ(form.Name(), "Main");
    EXPECT_EQ(Log(),
              (std::vector<std::string>{
                  "Main.Left in ? (loading)", "Panel.Parent=Main", "Panel.Left in Main (loading)",
                  "Button.Parent=Panel", "Button.Top", "Button.Left in Panel (loading)",
                  "Timer.Parent=Main", "Panel.Loaded(loading)", "Button.Loaded(loading)",
                  "Timer.Loaded(loading)", "root.Loaded"}));
    // Every component belongs to the root, in creation order, whatever block it sat in.
    ASSERT_EQ(form.ComponentCount(), 3);
    EXPECT_EQ(form.Components()[0]->Name(), "Panel");
    EXPECT_EQ(form.Components()[1]->Name(), "Button");
    EXPECT_EQ(form.Components()[2]->Name(), "Timer");
    EXPECT_EQ(Control(form, "Button").GetParentComponent(), form.FindComponent("Panel"));
    EXPECT_EQ(Control(form, "Button").Left(), 3);
    // Loading is cleared on the root and on every component once the read ends.
    EXPECT_FALSE(form.Loading());
    for (const TComponent* c : form.Components()) EXPECT_FALSE(c->Loading()) << c->Name();
}

// Second is named by Main and by First before it is created; both references resolve once the read
// ends.
TEST_F(FormReaderTest, ResolvesReferencesToLaterComponentsBeforeLoaded) {
    TTestForm form;
    Read(form,
         "object Main: TTestForm\n"
         "  Buddy = Second\n"
         "  object First: TTestControl\n"
         "    Buddy = Second\n"
         "    Columns = <\n"
         "      item\n"
         "        Target = Main\n"
         "      end>\n"
         "  end\n"
         "  object Second: TTestControl\n"
         "    Caption = 'set later'\n"
         "  end\n"
         "end\n");
    EXPECT_EQ(form.Buddy(), form.FindComponent("Second"));
    EXPECT_EQ(Control(form, "First").Buddy(), form.FindComponent("Second"));
    // The item's Target names the root itself. Log entries 0 and 1 are the Parent lines of First
    // and Second, so entry 2 is First's Loaded.
    EXPECT_EQ(Control(form, "First").Columns().ItemAs<TTestItem>(0).Target(), &form);
    // First's Loaded already sees what the description gave Second.
    EXPECT_EQ(Log()[2], "First.Loaded(loading) buddy=set later");
}

// Handler names match without regard to case: buttonclick binds to ButtonClick, and HandlerName
// gives the published spelling.
TEST_F(FormReaderTest, BindsEventsByNameThroughTheRoot) {
    TTestForm form;
    Read(form,
         "object Main: TTestForm\n"
         "  object Button: TTestControl\n"
         "    OnClick = buttonclick\n"
         "  end\n"
         "end\n");
    TTestControl& button = Control(form, "Button");
    ASSERT_TRUE(button.OnClick.Assigned());
    EXPECT_EQ(button.OnClick.HandlerName(), "ButtonClick");
    button.OnClick(&button);
    EXPECT_EQ(form.Clicks, std::vector<std::string>{"Button"});
    EXPECT_FALSE(form.OnClick.Assigned());
    form.OnClick(&form);  // unassigned: nothing happens
}

TEST_F(FormReaderTest, ReportsErrorsWithComponentPropertyAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"object Main: TTestForm\n  Foo = 1\nend\n",
         "Error reading Main.Foo: Property Foo does not exist (line 2)"},
        {"object Main: TTestForm\n  Font.Heigth = 1\nend\n",
         "Error reading Main.Font.Heigth: Property Heigth does not exist (line 2)"},
        {"object Main: TTestForm\n  Left.X = 1\nend\n",
         "Error reading Main.Left.X: Property X does not exist (line 2)"},
        {"object Main: TTestForm\n\n  object B: TFoo\n  end\nend\n",
         "Class TFoo not found (line 3)"},
        {"object Main: TTestForm\n  Left = 'ten'\nend\n",
         "Error reading Main.Left: Invalid property value (line 2)"},
        {"object Main: TTestForm\n  Align = alLeft\nend\n",
         "Error reading Main.Align: Invalid property value (line 2)"},
        {"object Main: TTestForm\n  Visible = 1\nend\n",
         "Error reading Main.Visible: Invalid property value (line 2)"},
        {"object Main: TTestForm\n  BorderIcons = [biSystemMenu, biClose]\nend\n",
         "Error reading Main.BorderIcons: Invalid property value (line 2)"},
        {"object Main: TTestForm\n  Level = 128\nend\n",
         "Error reading Main.Level: Invalid property value (line 2)"},
        {"object Main: TTestForm\n  Font = 1\nend\n",
         "Error reading Main.Font: Invalid property value (line 2)"},
        {"object Main: TTestForm\n  Width = -5\nend\n",
         "Error reading Main.Width: '-5' is not a valid width (line 2)"},
        {"object Main: TTestForm\n  OnClick = Missing\nend\n",
         "Error reading Main.OnClick: Handler Missing not found (line 2)"},
        {"object Main: TTestForm\n  OnClick = WrongShape\nend\n",
         "Error reading Main.OnClick: Handler WrongShape does not match the event OnClick (line "
         "2)"},
        {"object Main: TTestForm\n  Buddy = Nobody\nend\n",
         "Error reading Main.Buddy: Component Nobody not found (line 2)"},
        {"object Main: TTestForm\n  Columns = <\n    item\n      Width = x\n    end>\nend\n",
         "Error reading Main.Columns[0].Width: Invalid property value (line 4)"},
        {"object Main: TTestForm\n  object A: TTestControl\n  end\n  object a: TTestControl\n"
         "  end\nend\n",
         "Error reading a: A component named a already exists (line 4)"},
        {"object Main: TOther\nend\n",
         "Error reading Main: Class TOther does not match the root class TTestForm (line 1)"},
        {"inherited Main: TTestForm\nend\n",
         "Inherited and inline objects are not supported (line 1)"},
        {"object Main: TTestForm\n  Caption = 'open\nend\n", "Unterminated string (line 2)"},
        {"object Main: TTestForm\n  Caption = 'a' +\nend\n", "String expected (line 3)"},
        {"object Main: TTestForm\n  Data = {0A0}\nend\n", "Invalid binary data (line 2)"},
        {"object Main: TTestForm\n  Left = 99999999999999999999\nend\n",
         "Number out of range (line 2)"},
        {"object Main: TTestForm\n  Caption = #55296\nend\n", "Invalid character code (line 2)"},
        {"object Main: TTestForm\n  Left = 1\n", "'end' expected (line 3)"},
        {"object Main: TTestForm\nend\nend\n", "End of text expected (line 3)"},
    };
    // Each case reads into a fresh form, so one failure cannot affect the next.
    for (const Case& c : cases) EXPECT_EQ(ReadError(c.text), c.message) << c.text;
}

TEST_F(FormReaderTest, DecodesStringsNumbersAndIdentifiers) {
    TTestForm form;
    Read(form,
         "object Main: TTestForm\n"
         "  Caption = 'Za'#269'it'\n"
         "  Items.Strings = (\n"
         "    'It''s'\n"
         "    'first ' +\n"
         "      'second'\n"
         "    #$10D#382'ivo'\n"
         "    '')\n"
         "  Left = -12\n"
         "  Top = $1F\n"
         "  Color = $FF9650\n"
         "  Ratio = 1.5E3\n"
         "  Visible = false\n"
         "  Align = alClient\n"
         "  BorderIcons = [biSystemMenu, biHelp]\n"
         "  Font.Height = -13\n"
         "  Font.Name = 'Tahoma'\n"
         "  Data = {\n"
         "    00FF10\n"
         "    ab}\n"
         "  object Button: TTestWindow\n"
         "    Color = clBtnFace\n"
         "    Ratio = 2\n"
         "    BorderIcons = []\n"
         "  end\n"
         "end\n");
    EXPECT_EQ(form.Caption(), "Za\xC4\x8Dit");  // Začít
    // Doubled quotes become one, + joins pieces across lines, and #n and #$n character codes are
    // stored as UTF-8, two bytes each here.
    EXPECT_EQ(form.Items(), (StringList{"It's", "first second", "\xC4\x8D\xC5\xBEivo", ""}));
    EXPECT_EQ(form.Left(), -12);
    // $1F is hexadecimal for 31.
    EXPECT_EQ(form.Top(), 31);
    EXPECT_EQ(form.Color(), 0xFF9650u);
    EXPECT_DOUBLE_EQ(form.Ratio(), 1500.0);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.Align(), TAlign::alClient);
    // [biSystemMenu, biHelp] sets bits 0 and 3: 1 + 8 = 9.
    EXPECT_EQ(form.BorderIcons(), 0x9u);
    EXPECT_EQ(form.Font().Height(), -13);
    EXPECT_EQ(form.Font().Name(), "Tahoma");
    // Hexadecimal digits may run across lines and be lower case; ab becomes 0xAB.
    EXPECT_EQ(form.Data(), (ByteList{0x00, 0xFF, 0x10, 0xAB}));
    auto& button = dynamic_cast<TTestWindow&>(Control(form, "Button"));
    // clBtnFace reads as 0xFF00000F, the same value as the default.
    EXPECT_EQ(button.Color(), 0xFF00000Fu);
    // A whole number is accepted for a float property.
    EXPECT_DOUBLE_EQ(button.Ratio(), 2.0);
    EXPECT_EQ(button.BorderIcons(), 0u);
}

TEST_F(FormReaderTest, FillsCollectionsThroughTheCollection) {
    TTestForm form;
    form.Columns().Add();  // what was there before is replaced
    Read(form,
         "object Main: TTestForm\n"
         "  Columns = <\n"
         "    item\n"
         "      Caption = 'One'\n"
         "      Target = Button\n"
         "    end\n"
         "    item\n"
         "      Width = 40\n"
         "    end>\n"
         "  object Button: TTestControl\n"
         "    Columns = <>\n"
         "  end\n"
         "end\n");
    ASSERT_EQ(form.Columns().Count(), 2);
    EXPECT_EQ(form.Columns().ItemAs<TTestItem>(0).Caption(), "One");
    EXPECT_EQ(form.Columns().ItemAs<TTestItem>(0).Target(), form.FindComponent("Button"));
    // With no Width line the item keeps its default 20.
    EXPECT_EQ(form.Columns().ItemAs<TTestItem>(0).Width(), 20);
    EXPECT_EQ(form.Columns().ItemAs<TTestItem>(1).Width(), 40);
    EXPECT_EQ(form.Columns().Item(1).Index(), 1);
    // <> empties the collection.
    EXPECT_EQ(Control(form, "Button").Columns().Count(), 0);
}

TEST_F(FormReaderTest, ACollectionWrittenTwiceDropsReferencesIntoItsOldItems) {
    TTestForm form;
    Read(form,
         "object Main: TTestForm\n"
         "  Columns = <\n"
         "    item\n"
         "      Target = Nobody\n"
         "    end>\n"
         "  Columns = <\n"
         "    item\n"
         "      Target = Main\n"
         "    end>\n"
         "end\n");
    // The first Columns names Nobody, which never exists, yet the read succeeds: the second
    // Columns replaces the items, and the pending reference into the dropped item is discarded
    // rather than resolved.
    ASSERT_EQ(form.Columns().Count(), 1);
    EXPECT_EQ(form.Columns().ItemAs<TTestItem>(0).Target(), &form);
}

// B's bad Left fails the read after A and B were created; both stay owned by the root, loading is
// cleared everywhere, and no Loaded runs.
TEST_F(FormReaderTest, AFailedReadLeavesItsComponentsWithTheRootAndNotLoading) {
    TTestForm form;
    EXPECT_THROW(Read(form,
                      "object Main: TTestForm\n"
                      "  object A: TTestControl\n"
                      "    object B: TTestControl\n"
                      "      Left = x\n"
                      "    end\n"
                      "  end\n"
                      "end\n"),
                 EReadError);
    ASSERT_EQ(form.ComponentCount(), 2);
    EXPECT_FALSE(form.Loading());
    for (const TComponent* c : form.Components()) EXPECT_FALSE(c->Loading()) << c->Name();
    // Nothing was told the read finished.
    for (const std::string& entry : Log()) EXPECT_EQ(entry.find("Loaded"), std::string::npos);
}

// A description that sets something of every kind, away from the defaults.
const char* const kRichForm =
    "object Main: TTestForm\n"
    "  Left = 419\n"
    "  Width = 461\n"
    "  Caption = 'Telvaro 2.0 '#269'esky'\n"
    "  Color = clBlack\n"
    "  Ratio = 0.1\n"
    "  Level = -128\n"
    "  BorderIcons = [biSystemMenu, biMinimize]\n"
    "  Font.Height = -13\n"
    "  Buddy = Panel\n"
    "  Items.Strings = (\n"
    "    'a''b'\n"
    "    #1'x'#127)\n"
    "  Data = {\n"
    "    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\n"
    "    FF}\n"
    "  Columns = <\n"
    "    item\n"
    "      Caption = 'c'\n"
    "      Target = Button\n"
    "    end\n"
    "    item\n"
    "    end>\n"
    "  object Panel: TTestWindow\n"
    "    Align = alTop\n"
    "    Visible = False\n"
    "    Color = 16777201\n"
    "    object Button: TTestControl\n"
    "      OnClick = ButtonClick\n"
    "      Buddy = Panel\n"
    "    end\n"
    "  end\n"
    "  object Timer: TTestControl\n"
    "    Tag = -7\n"
    "  end\n"
    "end\n";

// Compares values rather than pointers: references are compared by the names they point to, since
// the two forms own separate components, and components are paired by index, so creation order
// must match too.
void ExpectSameForms(const TTestForm& a, const TTestForm& b) {
    EXPECT_EQ(a.Left(), b.Left());
    EXPECT_EQ(a.Width(), b.Width());
    EXPECT_EQ(a.Caption(), b.Caption());
    EXPECT_EQ(a.Color(), b.Color());
    EXPECT_EQ(a.Ratio(), b.Ratio());
    EXPECT_EQ(a.Level(), b.Level());
    EXPECT_EQ(a.BorderIcons(), b.BorderIcons());
    EXPECT_EQ(a.Font().Height(), b.Font().Height());
    EXPECT_EQ(a.Items(), b.Items());
    EXPECT_EQ(a.Data(), b.Data());
    ASSERT_EQ(a.Columns().Count(), b.Columns().Count());
    for (int i = 0; i < a.Columns().Count(); ++i) {
        EXPECT_EQ(a.Columns().ItemAs<TTestItem>(i).Caption(),
                  b.Columns().ItemAs<TTestItem>(i).Caption());
        const TComponent* ta = a.Columns().ItemAs<TTestItem>(i).Target();
        const TComponent* tb = b.Columns().ItemAs<TTestItem>(i).Target();
        EXPECT_EQ(ta ? ta->Name() : "", tb ? tb->Name() : "");
    }
    ASSERT_EQ(a.ComponentCount(), b.ComponentCount());
    for (int i = 0; i < a.ComponentCount(); ++i) {
        const auto& ca = dynamic_cast<const TTestControl&>(*a.Components()[i]);
        const auto& cb = dynamic_cast<const TTestControl&>(*b.Components()[i]);
        EXPECT_EQ(ca.Name(), cb.Name());
        EXPECT_EQ(ca.ClassName(), cb.ClassName());
        EXPECT_EQ(ca.GetParentComponent()->Name(), cb.GetParentComponent()->Name());
        EXPECT_EQ(ca.Align(), cb.Align());
        EXPECT_EQ(ca.Visible(), cb.Visible());
        EXPECT_EQ(ca.Color(), cb.Color());
        EXPECT_EQ(ca.Tag(), cb.Tag());
        EXPECT_EQ(ca.OnClick.HandlerName(), cb.OnClick.HandlerName());
        EXPECT_EQ(ca.Buddy() ? ca.Buddy()->Name() : "", cb.Buddy() ? cb.Buddy()->Name() : "");
    }
}

// Reading, writing and reading again must give equal values and then the same text, so the written
// text is stable once values have passed through the reader.
TEST_F(FormReaderTest, WrittenTextReadsBackToTheSameValues) {
    TTestForm first;
    Read(first, kRichForm);
    const std::string text = WriteComponentText(first);
    TTestForm second;
    Read(second, text);
    ExpectSameForms(first, second);
    EXPECT_EQ(WriteComponentText(second), text);
    // Events bound from written text still fire.
    Control(second, "Button").OnClick(second.FindComponent("Button"));
    EXPECT_EQ(second.Clicks, std::vector<std::string>{"Button"});
}

TEST_F(FormReaderTest, WritesOnlyValuesThatDifferFromTheirDefaults) {
    TTestForm form;
    form.SetName("Main");
    auto* button = new TTestControl(&form);
    button->SetName("Button");
    button->SetParentComponent(&form);
    button->SetCaption("Hi");
    button->OnClick = [](TObject*) {};  // assigned in code: no name to write
    // Main writes nothing: its width is TTestWindow's default 320 and its other values are
    // defaults too.
    EXPECT_EQ(WriteComponentText(form),
              "object Main: TTestForm\n"
              "  object Button: TTestControl\n"
              "    Caption = 'Hi'\n"
              "  end\n"
              "end\n");
    // Set back to the default, a value is dropped again; a new default moves with the class.
    button->SetCaption("");
    // 100 is TTestControl's default but differs from the 320 TTestForm inherits, so Width is
    // written.
    form.SetWidth(100);
    // Level 0 is its default and stays unwritten.
    form.SetLevel(0);
    EXPECT_EQ(WriteComponentText(form),
              "object Main: TTestForm\n"
              "  Width = 100\n"
              "  object Button: TTestControl\n"
              "  end\n"
              "end\n");
}

TEST_F(FormReaderTest, ReadsAndWritesFiles) {
    // The process id in the directory name keeps concurrent runs apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("telvaro-forms-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "Main.form").string();
    TTestForm first;
    Read(first, kRichForm);
    WriteComponentFile(first, path);
    TTestForm second;
    ReadComponentFile(second, path, registry);
    ExpectSameForms(first, second);
    // Once the directory is removed, the next read targets a file that does not exist.
    std::filesystem::remove_all(dir);

    TTestForm third;
    const std::string missing = (dir / "none.form").string();
    try {
        ReadComponentFile(third, missing, registry);
        FAIL() << "read a missing file";
    } catch (const EFOpenError& e) {
        // The message quotes the path and appends the system's error text.
        EXPECT_EQ(e.Message(), "Cannot open file \"" + missing + "\". No such file or directory");
    }
}

}  // namespace
}  // namespace framework
