/*
 * Tests the skin manager and its helpers. Covered are path resolution, default settings and
 * reading them from stored component text, and loading folder, packed and stored skins on
 * activation or rename. Also checked are version warnings, error boxes with fallback to the plain
 * look, skin listing, preview skins received through a copy-data message, and the start-up version
 * switch. The fixture records message boxes instead of showing them and resets the shared skin
 * globals around each test. MakeManager deactivates the manager before pointing it at the
 * temporary folder, so nothing loads until a test activates it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/ClassRegistry.h"
#include "framework/FormReader.h"
#include "framework/support/HeadlessApp.h"
#include "platform/MessagePayload.h"
#include "skin/EmbeddedResources.h"
#include "skin/SkinEngine.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"
#include "skin/SkinPaths.h"
#include "skin/SkinPreview.h"
#include "support/SkinFixtures.h"

namespace {

using skin::TsSkinManager;
using skintest::TempFolder;
using skintest::ToBytes;

struct Box {
    std::string Text;
    framework::TMsgDlgType Type;
};

// A manager whose boxes are recorded instead of shown, over a skin directory of our own.
class SkinManagerTest : public testsupport::HeadlessApp {
protected:
    TempFolder skins;
    std::vector<Box> boxes;

    // The globals are reset after the base setup and again in TearDown. Without this, values such
    // as the CommandLine set in VersionCheckBoxes would leak into later tests.
    void SetUp() override {
        HeadlessApp::SetUp();
        skin::ResetSkinGlobals();
    }
    void TearDown() override {
        HeadlessApp::TearDown();
        skin::ResetSkinGlobals();
    }

    std::unique_ptr<TsSkinManager> MakeManager() {
        auto m = std::make_unique<TsSkinManager>(nullptr);
        m->MessageBox = [this](const std::string& text, framework::TMsgDlgType type) {
            boxes.push_back({text, type});
        };
        // A new manager starts active, so it is switched off before the directory changes to keep
        // that change from starting a load.
        m->SetActive(false);
        m->SetSkinDirectory(skins.Path().string());
        return m;
    }

    void WriteFolderSkin(const std::string& name, const std::string& version) {
        std::filesystem::create_directories(skins.Path() / name);
        skins.Write(name + "/Options.dat", ToBytes("[GLOBALINFO]\r\nVERSION=" + version +
                                                   "\r\n[BUTTON]\r\nCOLOR=255\r\n"));
    }
};

// ".." climbs one level from the program directory, "." stays in it, and absolute or UNC settings
// are kept as given, in both separator styles. A trailing separator on the setting is preserved.
TEST(SkinPathsTest, ResolvesDirectoriesAgainstTheProgramDirectory) {
    struct Case {
        const char* Setting;
        const char* Program;
        const char* Expected;
    };
    const Case cases[] = {
        {"..\\Skins", "C:\\App\\Bin\\", "C:\\App\\Skins"},
        {"Skins", "C:\\App\\Bin\\", "C:\\App\\Bin\\Skins"},
        {".\\Skins", "C:\\App\\Bin\\", "C:\\App\\Bin\\Skins"},
        {"\\\\server\\share", "C:\\App\\Bin\\", "\\\\server\\share"},
        {"D:\\S", "C:\\App\\Bin\\", "D:\\S"},
        {"../Skins", "/opt/telvaro/bin/", "/opt/telvaro/Skins"},
        {"./Skins", "/opt/telvaro/bin/", "/opt/telvaro/bin/Skins"},
        {"Skins/", "/opt/telvaro/bin/", "/opt/telvaro/bin/Skins/"},
        {"/usr/share/telvaro/Skins", "/opt/telvaro/bin/", "/usr/share/telvaro/Skins"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skin::ResolveSkinDirectory(c.Setting, c.Program), c.Expected) << c.Setting;
    EXPECT_EQ(skin::StripPackedExtension("BlackBox.TSR"), "BlackBox");
    // A name that is only the extension has nothing to strip and comes back unchanged.
    EXPECT_EQ(skin::StripPackedExtension(".tsr"), ".tsr");
    // A separator is added only when one is missing.
    EXPECT_EQ(skin::SkinDirectoryPrefix("/x/Skins"), "/x/Skins/");
    EXPECT_EQ(skin::SkinDirectoryPrefix("/x/Skins/"), "/x/Skins/");
}

// Only the first manager created becomes the default, so "second" is not. ThirdPartyList accepts
// indexes up to 20 and throws at 21.
TEST_F(SkinManagerTest, NewManagerHasItsDefaults) {
    TsSkinManager m(nullptr);
    EXPECT_TRUE(m.Active());
    EXPECT_EQ(m.SkinDirectory(), "c:\\Skins");
    EXPECT_EQ(m.SkinInfo(), "N/A");
    EXPECT_EQ(m.Version(), "8.18");
    EXPECT_TRUE(m.IsDefault());
    EXPECT_TRUE(m.SkinnedPopups());
    EXPECT_EQ(m.SkinningRules(), skin::AllSkinningRules);
    EXPECT_EQ(m.ThirdPartyList(1), std::vector<std::string>{"TButton"});
    EXPECT_EQ(m.ThirdPartyList(20), std::vector<std::string>{" "});
    EXPECT_THROW(m.ThirdPartyList(21), framework::EListError);
    TsSkinManager second(nullptr);
    EXPECT_FALSE(second.IsDefault());
    m.SetSkinInfo("9");  // read-only: assigning does nothing
    EXPECT_EQ(m.SkinInfo(), "N/A");
}

// #13#10 in the stored text joins two lines, giving a two-entry list. SkinChanging.Time is not
// stored, so it keeps its default of 100.
TEST_F(SkinManagerTest, StoredSettingsObjectsReadFromADescription) {
    TsSkinManager m(nullptr);
    framework::ClassRegistry registry;
    framework::ReadComponentText(m,
                                 "object sSkinManager1: TsSkinManager\r\n"
                                 "  Active = False\r\n"
                                 "  Effects.AllowGlowing = False\r\n"
                                 "  AnimEffects.Minimizing.Time = 300\r\n"
                                 "  AnimEffects.SkinChanging.Mode = atAero\r\n"
                                 "  AnimEffects.Buttons.Events = [beMouseEnter]\r\n"
                                 "  AnimEffects.BlendOnMoving.BlendValue = 90\r\n"
                                 "  MenuSupport.IcoLineSkin = 'ICOLINE'\r\n"
                                 "  MenuSupport.ExtraLineFont.Height = -11\r\n"
                                 "  ThirdParty.ThirdButtons = 'TButton'#13#10'TMyButton'\r\n"
                                 "  ThirdParty.ThirdEdits = ' '\r\n"
                                 "end\r\n",
                                 registry);
    EXPECT_FALSE(m.Effects().AllowGlowing());
    EXPECT_EQ(m.AnimEffects().Minimizing().Time, 300u);
    EXPECT_EQ(m.AnimEffects().SkinChanging().Mode, skin::TvlAnimType::atAero);
    EXPECT_EQ(m.AnimEffects().SkinChanging().Time, 100u) << "what is not stored keeps its default";
    EXPECT_EQ(m.AnimEffects().Buttons().Events, skin::beMouseEnter);
    EXPECT_EQ(m.AnimEffects().BlendOnMoving().BlendValue, 90);
    EXPECT_EQ(m.MenuSupport().IcoLineSkin, "ICOLINE");
    EXPECT_EQ(m.ThirdPartyList(1), (std::vector<std::string>{"TButton", "TMyButton"}));
    EXPECT_EQ(m.ThirdPartyList(0), std::vector<std::string>{" "});
}

// While inactive, the name is stored exactly as given. Activation strips the extension and loads
// the packed file.
TEST_F(SkinManagerTest, PackedNameLosesItsExtensionAndLoadsThePackedFile) {
    std::filesystem::copy_file(std::string(TELVARO_TEST_DATA_DIR) + "/skin/BlackBox.tsr",
                               skins.Path() / "BlackBox.tsr");
    auto m = MakeManager();
    m->SetSkinName("BlackBox.TSR");
    EXPECT_EQ(m->SkinName(), "BlackBox.TSR");  // inactive: only stored
    EXPECT_EQ(m->LoadCount(), 0);
    m->SetActive(true);
    EXPECT_EQ(m->SkinName(), "BlackBox");
    EXPECT_TRUE(m->IsPackedSkin());
    EXPECT_EQ(m->SkinInfo(), "7.5");
    EXPECT_TRUE(boxes.empty());
}

// The second SetActive(true) does not load again. Deactivating clears both the version text and
// the sections.
TEST_F(SkinManagerTest, ActiveTwiceLoadsOnceAndSkinInfoShowsTheVersion) {
    WriteFolderSkin("Grey", "7.5");
    auto m = MakeManager();
    m->SetSkinName("Grey");
    EXPECT_EQ(m->LoadCount(), 0);
    EXPECT_EQ(m->SkinInfo(), "N/A");
    m->SetActive(true);
    m->SetActive(true);
    EXPECT_EQ(m->LoadCount(), 1);
    EXPECT_FALSE(m->IsPackedSkin());
    EXPECT_EQ(m->SkinInfo(), "7.5");
    EXPECT_GE(m->Tables().FindSection("BUTTON"), 0);
    m->SetActive(false);
    EXPECT_EQ(m->SkinInfo(), "N/A");
    EXPECT_FALSE(m->HasSections());
}

// Version 9.0 draws a warning box, and SkinningRules are put back after it. Versions 8.99 and 6
// load silently unless the command line carries "/VLTest", in which case the old skin gets an
// information box.
TEST_F(SkinManagerTest, VersionCheckBoxes) {
    WriteFolderSkin("New", "9.0");
    WriteFolderSkin("Old", "6");
    WriteFolderSkin("Edge", "8.99");
    auto m = MakeManager();
    m->SetSkinName("New");
    m->SetActive(true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Type, framework::TMsgDlgType::mtWarning);
    EXPECT_NE(boxes[0].Text.find("have not complete support"), std::string::npos);
    EXPECT_EQ(m->SkinningRules(), skin::AllSkinningRules);  // put back after the box

    boxes.clear();
    m->SetSkinName("Edge");
    m->SetSkinName("Old");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(m->SkinInfo(), "6");

    skin::SkinGlobals::CommandLine = {"--x", "/VLTest"};
    m->SetSkinName("Old");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Type, framework::TMsgDlgType::mtInformation);
    EXPECT_NE(boxes[0].Text.find("old version of the \"Old\" skin"), std::string::npos);
}

// A file that fails to load gives an error box and puts back the previous name, and the manager
// stays active. A name that matches nothing switches skinning off without any box.
TEST_F(SkinManagerTest, MissingSkinSwitchesOffQuietlyAndABadFileRevertsTheName) {
    WriteFolderSkin("Good", "7.5");
    skins.Write("Bad.tsr", ToBytes("NotASkin"));
    auto m = MakeManager();
    m->SetSkinName("Good");
    m->SetActive(true);
    m->SetSkinName("Bad");
    EXPECT_EQ(m->SkinName(), "Good");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Type, framework::TMsgDlgType::mtError);
    EXPECT_EQ(boxes[0].Text, "Loaded data is not a packed Tessera file");
    EXPECT_TRUE(m->Active());

    boxes.clear();
    m->SetSkinName("Nowhere");
    EXPECT_FALSE(m->Active());
    EXPECT_EQ(m->SkinInfo(), "N/A");
    EXPECT_TRUE(boxes.empty());
}

// The RLE bitmap keeps the file under 400 bytes while declaring 16384×16384 pixels, so it must be
// rejected by the size check rather than by the file's size. The FIFOs are not regular files and
// are refused by name. Every case ends with empty tables.
TEST_F(SkinManagerTest, ASkinOverItsBudgetOrAFifoFailsWithTheFileNamedAndLeavesThePlainLook) {
    // A packed skin of a few hundred bytes whose one image declares 16384 x 16384 pixels.
    skins.Write("Bomb.tsr",
                skintest::Pack({{"Options.dat", ToBytes("[BUTTON]\nBORDERSMASK=BOMB.BMP\n")},
                                {"BOMB.BMP", skintest::RleBmp(16384, 16384)}}));
    ASSERT_LT(std::filesystem::file_size(skins.Path() / "Bomb.tsr"), 400u);
    ASSERT_EQ(mkfifo((skins.Path() / "Pipe.tsr").c_str(), 0600), 0);
    std::filesystem::create_directories(skins.Path() / "PipeFolder");
    ASSERT_EQ(mkfifo((skins.Path() / "PipeFolder" / "Options.dat").c_str(), 0600), 0);
    struct Case {
        const char* Skin;
        std::string Expected;  // the start of the error box
    };
    const Case cases[] = {
        {"Bomb", "Skin image \"BOMB.BMP\" is too large"},
        {"Pipe",
         "Cannot open file \"" + (skins.Path() / "Pipe.tsr").string() + "\". Not a regular file"},
        {"PipeFolder", "Cannot open file \"" + (skins.Path() / "PipeFolder").string() +
                           "/Options.dat\". Not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Skin);
        boxes.clear();
        auto m = MakeManager();
        m->SetSkinName(c.Skin);
        m->SetActive(true);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Type, framework::TMsgDlgType::mtError);
        EXPECT_EQ(boxes[0].Text.rfind(c.Expected, 0), 0u) << boxes[0].Text;
        EXPECT_TRUE(m->Tables().Sections.empty());  // the plain look
        EXPECT_EQ(m->Tables().FindSection("BUTTON"), -1);
    }
}

// No folder or file named "Elsewhere" exists, so the first stored skin is loaded and its name
// replaces the requested one. A stored skin with no data is an error, not an empty skin.
TEST_F(SkinManagerTest, StoredSkinsAreTheLastResort) {
    auto m = MakeManager();
    auto& stored = static_cast<skin::TsStoredSkin&>(m->InternalSkins().Add());
    stored.SetName("Inside");
    std::vector<skintest::Entry> entries{
        {"Options.dat", ToBytes("[GLOBALINFO]\nVERSION=7.2\n[PANEL]\nCOLOR=1\n")}};
    stored.SetData(skintest::Pack(entries));
    m->SetSkinName("Elsewhere");
    m->SetActive(true);
    EXPECT_EQ(m->SkinName(), "Inside");
    EXPECT_TRUE(m->IsPackedSkin());
    EXPECT_EQ(m->SkinInfo(), "7.2");

    auto empty = MakeManager();
    static_cast<skin::TsStoredSkin&>(empty->InternalSkins().Add()).SetName("Hollow");
    empty->SetSkinName("Hollow");
    empty->SetActive(true);
    ASSERT_EQ(boxes.size(), 1u);  // an empty stream is a load error, not an empty skin
    EXPECT_EQ(boxes[0].Type, framework::TMsgDlgType::mtError);
}

// A folder without a description and the dot-folder are both left out. Other.TSR is left out while
// Packed.tsr is listed. Each call replaces the list's contents rather than appending to them.
TEST_F(SkinManagerTest, ListsFolderAndPackedSkinsSorted) {
    WriteFolderSkin("Zeta", "7.5");
    WriteFolderSkin("Alpha", "7.5");
    std::filesystem::create_directories(skins.Path() / "NoDescription");
    std::filesystem::create_directories(skins.Path() / ".hidden");
    skins.Write("Packed.tsr", ToBytes("x"));
    skins.Write("Other.TSR", ToBytes("x"));
    auto m = MakeManager();
    std::vector<std::string> list;
    m->ListSkinNames(list, skin::TsSkinKind::allSkins);
    EXPECT_EQ(list, (std::vector<std::string>{"Alpha", "Packed", "Zeta"}));
    m->ListSkinNames(list, skin::TsSkinKind::packedSkins);
    EXPECT_EQ(list, std::vector<std::string>{"Packed"});
    m->ListSkinNames(list, skin::TsSkinKind::folderSkins);
    EXPECT_EQ(list, (std::vector<std::string>{"Alpha", "Zeta"}));
}

// The block has a fixed size. A successful receive returns 1, loads the sent description and
// enters preview mode. Changing byte 1 or giving a length of 10 makes the same call return 0.
TEST_F(SkinManagerTest, PreviewMessageLoadsTheSentDescription) {
    // A new manager is active but has loaded nothing: the preview is its first load.
    auto m = std::make_unique<TsSkinManager>(nullptr);
    m->MessageBox = [this](const std::string& text, framework::TMsgDlgType type) {
        boxes.push_back({text, type});
    };
    std::filesystem::create_directories(skins.Path() / "Live");
    skin::PreviewRequest request{"Live", skins.Path().string(),
                                 "[GLOBALINFO]\r\nVERSION=7.9\r\n[EDIT]\r\nCOLOR=42\r\n"};
    const std::string block = skin::BuildPreviewBlock(request);
    ASSERT_EQ(block.size(), skin::PreviewBlockSize);
    skin::CopyDataStruct data{0, static_cast<std::uint32_t>(block.size()), block.data()};
    EXPECT_EQ(m->ReceivePreviewSkin(skin::PreviewWParam,
                                    platform::MakeLParam<platform::WM_COPYDATA>(&data)),
              1);
    EXPECT_EQ(m->SkinInfo(), "7.9");
    EXPECT_GE(m->Tables().FindSection("EDIT"), 0);
    EXPECT_TRUE(m->PreviewMode());

    std::string wrong = block;
    wrong[1] = 0;  // no marker
    skin::CopyDataStruct bad{0, static_cast<std::uint32_t>(wrong.size()), wrong.data()};
    EXPECT_EQ(m->ReceivePreviewSkin(skin::PreviewWParam,
                                    platform::MakeLParam<platform::WM_COPYDATA>(&bad)),
              0);
    skin::CopyDataStruct shortBlock{0, 10, block.data()};
    EXPECT_EQ(m->ReceivePreviewSkin(skin::PreviewWParam,
                                    platform::MakeLParam<platform::WM_COPYDATA>(&shortBlock)),
              0);
}

TEST_F(SkinManagerTest, StartUpSwitchShowsTheEngineVersion) {
    std::vector<std::string> shown;
    // Only the exact "/VLVER" argument shows the version. "/vlverx" and "vlver" show nothing.
    skin::StartSkinEngine({"/VLVER"}, [&](const std::string& text) { shown.push_back(text); });
    EXPECT_EQ(shown, std::vector<std::string>{"Vellum v8.18"});
    shown.clear();
    skin::StartSkinEngine({"/vlverx", "vlver"},
                          [&](const std::string& text) { shown.push_back(text); });
    EXPECT_TRUE(shown.empty());
    // After StartSkinEngine the shadow templates have their sizes. The embedded resource lookup is
    // case-sensitive.
    EXPECT_EQ(skin::ShadowTemplates::Active.Width(), 32);
    EXPECT_EQ(skin::ShadowTemplates::Inactive.Height(), 31);
    EXPECT_EQ(skin::FindEmbeddedResource("VLGL").empty(), false);
    EXPECT_TRUE(skin::FindEmbeddedResource("vlgl").empty());
}

}  // namespace
