// Spelling in the form's fields: underlines while typing, the context menu's
// suggestions, Add to Dictionary and Ignore All, the Edit menu's switch, and
// the program without the library. The test command installs gspell and the
// en_US dictionary; the personal dictionary lives in the test run's own
// configuration folder (GuiTestMain.cpp), never the user's.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "GuiTestSupport.h"
#include "ViewTestSupport.h"
#include "platform/SpellCheck.h"

extern char** environ;

using namespace viewtest;

namespace {

using Ranges = std::vector<std::pair<long, long>>;

TEST(SpellWordTest, FindsTheWordAtAPosition) {
    struct Case {
        const char* text;
        long pos;
        const char* word;  // nullptr: none
    } cases[] = {
        {"The wizzard came", 6, "wizzard"},
        {"The wizzard came", 4, "wizzard"},    // at its first letter
        {"The wizzard came", 11, "wizzard"},   // the caret just after it
        {"The wizzard came", 3, "The"},
        {"don't stop", 2, "don't"},
        {"a well-known elf", 7, "well-known"},
        {"rock 'n' roll", 5, nullptr},          // an apostrophe alone is no word
        {"end.", 3, "end"},
        {"end.", 4, nullptr},
        {"   ", 1, nullptr},
        {"", 0, nullptr},
        {"Zoë’s cat", 1, "Zoë’s"},
        {"x -- y", 3, nullptr},
    };
    for (const Case& c : cases) {
        long from = -1, to = -1;
        const bool found = spell::WordAt(wxString::FromUTF8(c.text), c.pos, from, to);
        ASSERT_EQ(found, c.word != nullptr) << c.text << " at " << c.pos;
        if (found) {
            EXPECT_EQ(wxString::FromUTF8(c.text).Mid(from, to - from), wxString::FromUTF8(c.word)) << c.text;
        }
    }
}

class SpellingTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        ASSERT_TRUE(spell::Available()) << "gspell or the en_US dictionary is missing (scripts/deps.sh test installs them)";
        ASSERT_TRUE(spell::SetLanguage("en_US"));
        CBRAXView::SetPopupChooser([this](wxWindow&, wxMenu& menu) {
            m_labels.clear();
            Collect(menu);
            return m_choose ? m_choose(menu) : wxID_NONE;
        });
    }
    void TearDown() override {
        CBRAXView::SetPopupChooser({});
        ViewTest::TearDown();
    }

    // Every enabled item of the menu and its submenus, by label.
    void Collect(wxMenu& menu) {
        for (wxMenuItem* item : menu.GetMenuItems()) {
            if (item->IsSubMenu()) Collect(*item->GetSubMenu());
            else if (!item->IsSeparator() && item->IsEnabled()) m_labels.emplace_back(item->GetItemLabelText(), item->GetId());
        }
    }
    // `label` as the menu shows it, without its access key marker.
    bool Offers(const wxString& label) const {
        const wxString shown = wxMenuItem::GetLabelText(label);
        return std::any_of(m_labels.begin(), m_labels.end(), [&](const auto& l) { return l.first == shown; });
    }
    // The right button over the field's first character, choosing the item
    // labelled `label` (empty: the menu is dismissed).
    void ContextOnFirstWord(wxTextCtrl* field, const wxString& label) {
        Choose(label);
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, field->GetId(), field->GetScreenPosition() + wxPoint(4, 4));
        event.SetEventObject(field);
        field->HandleWindowEvent(event);
    }
    // The menu key in the focused field, with the caret at `pos`.
    void ContextAtCaret(wxTextCtrl* field, long pos, const wxString& label) {
        field->SetFocus();
        ProcessPendingEvents();
        field->SetInsertionPoint(pos);
        Choose(label);
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, field->GetId(), wxDefaultPosition);
        event.SetEventObject(field);
        field->HandleWindowEvent(event);
    }
    void Choose(const wxString& label) {
        m_choose = [label = wxMenuItem::GetLabelText(label)](wxMenu& menu) {
            int id = wxID_NONE;
            std::function<void(wxMenu&)> find = [&](wxMenu& m) {
                for (wxMenuItem* item : m.GetMenuItems()) {
                    if (item->IsSubMenu()) find(*item->GetSubMenu());
                    else if (item->IsEnabled() && item->GetItemLabelText() == label) id = item->GetId();
                }
            };
            find(menu);
            return id;
        };
    }
    // Waits for the field's underlines to become `want` (Notes checks its
    // text a moment after the typing stops).
    bool UnderlinedBecomes(int id, const Ranges& want) {
        const bool became = WaitUntil([&] { return spell::Underlined(Field(id)) == want; }, 3000);
        if (!became)
            for (const auto& r : spell::Underlined(Field(id))) ADD_FAILURE() << "underlined " << r.first << ".." << r.second;
        return became;
    }
    wxString Text(int id) { return Field(id)->GetValue(); }
    bool Checked() {
        Frame().DoMenuUpdates();
        return Frame().GetMenuBar()->IsChecked(ID_EDIT_CHECK_SPELLING);
    }

    std::vector<std::pair<wxString, int>> m_labels;
    std::function<int(wxMenu&)> m_choose;
};

// A misspelling typed into Notes and into a one-line field is underlined,
// and only it; names, Age and Birthdate are not checked.
TEST_F(SpellingTest, MisspellingsTypedAreUnderlined) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    Click(IDC_ADD_BUTTON);
    Type(IDC_NOTES, "The dragon flew ovr the hills.\nIt was grene. ");
    Type(IDC_RACE, "Elff warrior");
    Type(IDC_BIRTHDATE, "Jannuary 3");
    Type(IDC_FIRST_NAME, "Qxyrtha");
    EXPECT_TRUE(UnderlinedBecomes(IDC_NOTES, Ranges{{16, 19}, {38, 43}})) << Text(IDC_NOTES);
    EXPECT_TRUE(UnderlinedBecomes(IDC_RACE, Ranges{{0, 4}}));
    EXPECT_EQ(spell::Underlined(Field(IDC_BIRTHDATE)), Ranges{});
    EXPECT_EQ(spell::Underlined(Field(IDC_FIRST_NAME)), Ranges{});

    // Corrected by typing, the underline goes.
    Field(IDC_RACE)->Replace(0, 4, "Elf");
    EXPECT_TRUE(UnderlinedBecomes(IDC_RACE, Ranges{}));
}

// A suggestion chosen from the context menu replaces the word as one step of
// the field's history: Undo brings the misspelling back. From the pointer in
// a one-line field, and from the keyboard at the caret in Notes.
TEST_F(SpellingTest, SuggestionReplacesTheWordAndUndoRestoresIt) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    Click(IDC_ADD_BUTTON);
    Type(IDC_EYE_COLOR, "grene and gold");
    Field(IDC_EYE_COLOR)->SetFocus();
    ContextOnFirstWord(Field(IDC_EYE_COLOR), "green");
    EXPECT_TRUE(Offers(txt::kItemAddToDictionary));
    EXPECT_TRUE(Offers(txt::kItemIgnoreAll));
    EXPECT_TRUE(Offers(txt::kItemUndo));  // the Edit commands stay below
    EXPECT_EQ(Text(IDC_EYE_COLOR), "green and gold");
    SendMenuCommand(Frame(), ID_EDIT_UNDO);
    EXPECT_EQ(Text(IDC_EYE_COLOR), "grene and gold");
    SendMenuCommand(Frame(), ID_EDIT_REDO);
    EXPECT_EQ(Text(IDC_EYE_COLOR), "green and gold");

    Type(IDC_NOTES, "A wizzard came.");
    ContextAtCaret(Field(IDC_NOTES), 5, "wizard");
    EXPECT_EQ(Text(IDC_NOTES), "A wizard came.");
    ASSERT_TRUE(IsMenuItemEnabled(Frame(), ID_EDIT_UNDO));
    SendMenuCommand(Frame(), ID_EDIT_UNDO);
    EXPECT_EQ(Text(IDC_NOTES), "A wizzard came.");

    // A correct word gets no suggestions, only the dictionaries.
    ContextAtCaret(Field(IDC_NOTES), 1, wxString());
    EXPECT_FALSE(Offers(txt::kItemAddToDictionary));
    EXPECT_TRUE(Offers("English (United States)"));

    Click(IDC_ADD_BUTTON);
    EXPECT_NE(ReadBytes(TempFile("three.tvkr")).find(Scramble("green and gold")), std::string::npos);
}

// A shown character's fields take no typing: their suggestions are there but
// cannot be chosen, and the text stays.
TEST_F(SpellingTest, ShownCharacterIsNotChangedBySuggestions) {
    OpenFile("typo.tvkr", RosterBytes({{"Ann", "", "Lee", "", "30", "", "grene", "", "Tale", "", "", "", "", ""}}));
    ContextOnFirstWord(Field(IDC_EYE_COLOR), "green");
    EXPECT_TRUE(Offers(txt::kItemIgnoreAll));
    EXPECT_FALSE(Offers("green"));
    EXPECT_EQ(Text(IDC_EYE_COLOR), "grene");
}

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs this test program again as a new process with `env` added, running
// only `test`; true when that test ran and passed.
bool PassesInNewProcess(const char* test, const std::vector<std::string>& env, const wxString& marker) {
    std::vector<std::string> vars = env;
    vars.push_back("TVKR_SPELL_MARKER=" + std::string(marker.utf8_str()));
    for (char** e = environ; *e; ++e) vars.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string self = wxStandardPaths::Get().GetExecutablePath().utf8_string();
    std::string filter = std::string("--gtest_filter=SpellingChildTest.DISABLED_") + test;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && wxFileExists(marker);
}

// Add to Dictionary makes the word correct at once and in later runs (the
// personal word list is in the configuration folder); Ignore All only for
// this run.
TEST_F(SpellingTest, AddedWordsStayCorrectIgnoredOnesForThisRun) {
    // The configuration folder is the test run's own: no earlier run added it.
    const wxString added = "Vorthaxqz";
    const wxString ignored = "Quorvithel";
    OpenFile("three.tvkr", RosterBytes(kThree));
    Click(IDC_ADD_BUTTON);
    // A word is checked once the caret has left it.
    Type(IDC_RACE, added + " ");
    Type(IDC_HAIR_COLOR, ignored + " ");
    ASSERT_FALSE(spell::IsCorrect(added));
    EXPECT_TRUE(UnderlinedBecomes(IDC_RACE, Ranges{{0, static_cast<long>(added.length())}}));

    ContextOnFirstWord(Field(IDC_RACE), txt::kItemAddToDictionary);
    EXPECT_TRUE(spell::IsCorrect(added));
    EXPECT_TRUE(UnderlinedBecomes(IDC_RACE, Ranges{}));
    ContextOnFirstWord(Field(IDC_HAIR_COLOR), txt::kItemIgnoreAll);
    EXPECT_TRUE(spell::IsCorrect(ignored));
    EXPECT_TRUE(UnderlinedBecomes(IDC_HAIR_COLOR, Ranges{}));

    wxString config;
    ASSERT_TRUE(wxGetEnv("XDG_CONFIG_HOME", &config));
    const std::string words = FileText((config + "/enchant/en_US.dic").utf8_string());
    EXPECT_NE(words.find(added.utf8_string()), std::string::npos);
    EXPECT_EQ(words.find(ignored.utf8_string()), std::string::npos);

    // A new run with the same configuration folder knows the added word and
    // not the ignored one.
    EXPECT_TRUE(PassesInNewProcess("KnowsWords",
                                   {"TVKR_TEST_CONFIG_HOME=" + config.utf8_string(),
                                    "TVKR_SPELL_KNOWN=" + added.utf8_string(),
                                    "TVKR_SPELL_UNKNOWN=" + ignored.utf8_string()},
                                   TempFile("known-ran")));
}

// The Edit menu's item turns checking off and on, for every checked field,
// and the settings keep the choice, as they keep the dictionary chosen.
TEST_F(SpellingTest, EditMenuTurnsCheckingOffAndTheSettingsKeepIt) {
    CloseMainWindow();
    wxFileConfig& settings = UseSettingsFile();
    StartMainWindow();
    OpenFile("three.tvkr", RosterBytes(kThree));
    Click(IDC_ADD_BUTTON);
    Type(IDC_NOTES, "ovr ");
    Type(IDC_RACE, "Elff ");
    ASSERT_TRUE(UnderlinedBecomes(IDC_NOTES, Ranges{{0, 3}}));
    ASSERT_TRUE(UnderlinedBecomes(IDC_RACE, Ranges{{0, 4}}));
    ASSERT_TRUE(IsMenuItemEnabled(Frame(), ID_EDIT_CHECK_SPELLING));
    EXPECT_TRUE(Checked());

    SendMenuCommand(Frame(), ID_EDIT_CHECK_SPELLING);
    EXPECT_FALSE(Checked());
    EXPECT_TRUE(UnderlinedBecomes(IDC_NOTES, Ranges{}));
    EXPECT_TRUE(UnderlinedBecomes(IDC_RACE, Ranges{}));
    ContextOnFirstWord(Field(IDC_RACE), wxString());
    EXPECT_FALSE(Offers(txt::kItemAddToDictionary));
    EXPECT_FALSE(Offers("English (United States)"));
    EXPECT_FALSE(settings.ReadBool("Spelling/Check", true));

    // The next window starts with checking off.
    Click(IDC_ADD_BUTTON);  // saves the character typed
    StartMainWindow();
    EXPECT_FALSE(Checked());
    SendMenuCommand(Frame(), ID_EDIT_CHECK_SPELLING);
    EXPECT_TRUE(settings.ReadBool("Spelling/Check", false));

    OpenFile("three.tvkr", RosterBytes(kThree));
    Click(IDC_ADD_BUTTON);
    Type(IDC_RACE, "Elff");
    ContextOnFirstWord(Field(IDC_RACE), "English (United States)");
    EXPECT_EQ(settings.Read("Spelling/Language", wxString()), "en_US");
    EXPECT_EQ(spell::CurrentLanguage(), "en_US");
    CloseMainWindow();
    delete wxConfigBase::Set(nullptr);
}

// Without the library the program starts, the item is disabled and says
// why, and the fields take typing and save as ever.
TEST_F(SpellingTest, ProgramRunsWithoutTheLibrary) {
    EXPECT_TRUE(PassesInNewProcess("WithoutLibrary", {"TVKR_GSPELL_LIBRARY=/nonexistent/libgspell-1.so.2"},
                                   TempFile("without-ran")));
}

// Run by the tests above in a process of their own, never on their own.
class SpellingChildTest : public ViewTest {
protected:
    void MarkRan() {
        wxString marker;
        if (wxGetEnv("TVKR_SPELL_MARKER", &marker)) std::ofstream(marker.utf8_string()) << "ran";
    }
};

TEST_F(SpellingChildTest, DISABLED_KnowsWords) {
    wxString known, unknown;
    ASSERT_TRUE(wxGetEnv("TVKR_SPELL_KNOWN", &known) && wxGetEnv("TVKR_SPELL_UNKNOWN", &unknown));
    ASSERT_TRUE(spell::Available());
    ASSERT_TRUE(spell::SetLanguage("en_US"));
    EXPECT_TRUE(spell::IsCorrect(known));
    EXPECT_FALSE(spell::IsCorrect(unknown));
    if (!HasFailure()) MarkRan();
}

TEST_F(SpellingChildTest, DISABLED_WithoutLibrary) {
    EXPECT_FALSE(spell::Available());
    EXPECT_FALSE(IsMenuItemEnabled(Frame(), ID_EDIT_CHECK_SPELLING));
    EXPECT_EQ(Frame().GetMenuBar()->GetHelpString(ID_EDIT_CHECK_SPELLING), txt::kPromptSpellingMissing);
    OpenFile("three.tvkr", RosterBytes(kThree));
    Click(IDC_ADD_BUTTON);
    Type(IDC_RACE, "Elff");
    Type(IDC_NOTES, "grene ovr");
    int popups = 0;
    CBRAXView::SetPopupChooser([&](wxWindow&, wxMenu& menu) {
        ++popups;
        EXPECT_EQ(menu.FindItem(ID_SPELL_ADD_WORD), nullptr);
        return static_cast<int>(wxID_NONE);
    });
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU, IDC_NOTES, Field(IDC_NOTES)->GetScreenPosition());
    event.SetEventObject(Field(IDC_NOTES));
    Field(IDC_NOTES)->HandleWindowEvent(event);
    CBRAXView::SetPopupChooser({});
    EXPECT_EQ(popups, 1);
    Click(IDC_ADD_BUTTON);
    EXPECT_NE(ReadBytes(TempFile("three.tvkr")).find(Scramble("grene ovr")), std::string::npos);
    if (!HasFailure()) MarkRan();
}

}  // namespace
