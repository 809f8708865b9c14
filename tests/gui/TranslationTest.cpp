// The program in German, from a small catalog of the test's own: the form
// and its messages come out translated, while the roster file, the export in
// every format and the text dump keep the bytes they have in English.
#include <algorithm>
#include <clocale>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/uilocale.h>
#include <wx/utils.h>

#include "DialogExpectations.h"
#include "GuiTestSupport.h"
#include "ViewTestSupport.h"
#include "app/Translations.h"

using namespace viewtest;

namespace {

#ifdef TVKR_TEST_LOCALE_DIR
constexpr char kCatalogFolder[] = TVKR_TEST_LOCALE_DIR;
#else
constexpr char kCatalogFolder[] = "";
#endif

// The German locale and catalog while the object lives; English after.
class German {
public:
    German() : m_before(std::setlocale(LC_ALL, nullptr)) {
        if (!*kCatalogFolder || !wxUILocale::UseLocaleName("de_DE.UTF-8")) return;
        SetUpTranslations("de", kCatalogFolder);
        m_active = true;
    }
    ~German() {
        DropTranslations();
        wxUILocale::UseLocaleName(m_before);
        std::setlocale(LC_ALL, m_before.c_str());
    }
    bool Active() const { return m_active; }

private:
    std::string m_before;
    bool m_active = false;
};

const std::vector<Ch> kTwo = {
    {"Ann", "", "Lee", "n/a", "30", "", "", "", "Dragon Tale", "", "", "", "", "quiet"},
    {"Bo", "", "Smith", "", "41", "", "green", "", "Sea Song", "", "", "", "", "a & b <c>"},
};

// The export's file types, in the save dialog's order.
const char* const kExports[] = {"out.txt", "out.csv", "out.md", "out.html"};

class TranslationTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        m_home = std::make_unique<ScopedEnv>("HOME", TempFile("home"));
        m_config = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", TempFile("home/.config"));
        ASSERT_TRUE(wxFileName::Mkdir(TempFile("home/Desktop"), 0755, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(wxFileName::Mkdir(TempFile("home/.config"), 0755, wxPATH_MKDIR_FULL));
        WriteBytes(TempFile("home/.config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
    }
    void TearDown() override {
        ViewTest::TearDown();
        m_config.reset();
        m_home.reset();
    }

    wxString Status() { return Frame().GetStatusBar()->GetStatusText(0); }

    // Everything the program writes from one roster, by file name, in a
    // fresh window: the roster after a character is added (its story left
    // to the default), the export in each format and the text dump. The
    // files are removed again, so that the next run writes the same names.
    std::map<std::string, std::string> WriteEverything(std::map<std::string, wxString>& status) {
        StartMainWindow();
        OpenFile("two.tvkr", RosterBytes(kTwo));
        Click(IDC_ADD_BUTTON);
        Type(IDC_FIRST_NAME, "Eve");
        Type(IDC_LAST_NAME, "Quinn");
        Click(IDC_ADD_BUTTON);
        status["two.tvkr"] = Status();
        for (int filter = 0; filter < static_cast<int>(std::size(kExports)); ++filter) {
            TvkrTestingModalHook hook(__FILE__, __LINE__, __func__);
            const wxExpectModal<ExportingOptions> options;
            const ExpectSaveAs save(filter, TempFile("out"));
            hook.AddExpectation(options);
            hook.AddExpectation(save);
            SendMenuCommand(Frame(), ID_FILE_EXPORT);
            hook.CheckUnmetExpectations();
            status[kExports[filter]] = Status();
        }
        SendMenuCommand(Frame(), ID_TEXT_DUMP);
        status["dump"] = Status();

        std::map<std::string, std::string> files;
        for (const char* name : {"two.tvkr", "out.txt", "out.csv", "out.md", "out.html", "home/Desktop/TovikFileTextDump.txt"}) {
            EXPECT_TRUE(wxFileExists(TempFile(name))) << name;
            files[name] = ReadBytes(TempFile(name));
            wxRemoveFile(TempFile(name));
        }
        CloseMainWindow();
        return files;
    }

    std::vector<wxString> Labels() {
        std::vector<wxString> labels;
        for (wxWindow* child : View().GetChildren()) {
            if (auto* text = wxDynamicCast(child, wxStaticText)) labels.push_back(text->GetLabel());
        }
        return labels;
    }

    std::unique_ptr<ScopedEnv> m_home, m_config;
};

TEST_F(TranslationTest, GermanIsShownButNeverWritten) {
    std::map<std::string, wxString> englishStatus, germanStatus;
    const std::map<std::string, std::string> english = WriteEverything(englishStatus);
    std::map<std::string, std::string> german;
    {
        German language;
        if (!language.Active())
            GTEST_SKIP() << "no German locale (scripts/deps.sh test makes de_DE.UTF-8) or no test catalog (msgfmt)";
        StartMainWindow();
        const std::vector<wxString> labels = Labels();
        EXPECT_NE(std::find(labels.begin(), labels.end(), "Vorname"), labels.end()) << "a field label in German";
        EXPECT_EQ(std::find(labels.begin(), labels.end(), "First Name"), labels.end());
        EXPECT_EQ(Button(IDC_DELETE_BUTTON)->GetLabel(), wxString::FromUTF8("Löschen"));
        german = WriteEverything(germanStatus);
    }

    // Messages: German, and English again once the catalog is dropped.
    EXPECT_TRUE(germanStatus["two.tvkr"].StartsWith("two.tvkr gespeichert: 3 Figuren")) << germanStatus["two.tvkr"];
    EXPECT_TRUE(englishStatus["two.tvkr"].StartsWith("Saved two.tvkr: 3 characters")) << englishStatus["two.tvkr"];
    for (const char* name : kExports)
        EXPECT_EQ(germanStatus[name], "Exportiert nach " + TempFile(name)) << name;
    EXPECT_TRUE(germanStatus["dump"].StartsWith("Textauszug geschrieben nach ")) << germanStatus["dump"];
    StartMainWindow();
    EXPECT_EQ(Button(IDC_DELETE_BUTTON)->GetLabel(), txt::kButtonDelete);

    // Files: the same bytes in both languages.
    ASSERT_EQ(german.size(), english.size());
    for (const auto& [name, bytes] : english) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(german.at(name), bytes);
    }
    // They hold the English texts the catalog translates.
    EXPECT_NE(english.at("two.tvkr").find(Scramble("Default Story")), std::string::npos);
    EXPECT_EQ(english.at("out.csv").rfind("First Name,", 0), 0u);
    EXPECT_NE(english.at("out.txt").find("Notes:"), std::string::npos);
}

}  // namespace
