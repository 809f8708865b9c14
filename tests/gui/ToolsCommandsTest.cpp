// The Tools menu on the real form: author edit mode, the author ID dialog and
// the member ID list.
#include <string>
#include <vector>

#include <wx/menu.h>

#include "DialogExpectations.h"
#include "GuiTestSupport.h"
#include "ViewTestSupport.h"

using namespace viewtest;

namespace {

constexpr char kUnlockCode[] = "KM2069431857";

// A master file (.qmnp): each character also carries its ID, before its notes.
std::string MasterBytes(const std::vector<std::pair<Ch, std::string>>& chars) {
    std::string out = std::to_string(chars.size()) + "\r\n";
    int number = 0;
    for (const auto& [c, id] : chars) {
        std::string block = Block(++number, c);
        const std::string notes = Scramble(c.notes) + "\x02\r\n";
        block.insert(block.size() - notes.size(), Scramble(id) + "\r\n");
        out += block;
    }
    return out + "\x01\r\n" + Scramble("KZPB");
}

class ToolsTest : public ViewTest {
protected:
    bool Shown(int id) { return Button(id)->IsShown(); }
    bool EditButtonsShown() {
        return Shown(IDC_EDIT_BUTTON) && Shown(IDC_ADD_BUTTON) && Shown(IDC_CLEAR_BUTTON) && Shown(IDC_DELETE_BUTTON);
    }
    bool EditButtonsHidden() {
        return !Shown(IDC_EDIT_BUTTON) && !Shown(IDC_ADD_BUTTON) && !Shown(IDC_CLEAR_BUTTON) &&
               !Shown(IDC_DELETE_BUTTON);
    }
    void AuthorMode(const wxExpectModal<UnlockPassword>& dialog) {
        wxTEST_DIALOG(SendMenuCommand(Frame(), ID_AUTHOR_EDIT_MODE), dialog);
    }
    void AuthorMode(const wxExpectModal<UnlockPassword>& dialog, const wxModalExpectation& then) {
        wxTEST_DIALOG(SendMenuCommand(Frame(), ID_AUTHOR_EDIT_MODE), dialog, then);
    }
    Msg ImportantMessage() {
        return ExpectMessage(
            "Make sure to visit the Tool Section and fill out your information.\n"
            "Failing to do so will cause new characters to not be entered under your name.",
            "IMPORTANT!");
    }
};

// The author ID follows the name letter by letter: at most five capitals,
// nothing for an empty name. OK changes the roster's author name (and so its
// prefix) only; Cancel changes nothing.
TEST_F(ToolsTest, AuthorIdFollowsTheName) {
    wxString name, id;
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_AUTHOR_ID_SETUP), wxExpectModal<AuthorID>(wxID_CANCEL).Seen(&name, &id));
    EXPECT_EQ(name, "Guest");
    EXPECT_EQ(id, "GUEST");

    OpenFile("three.tvkr", RosterBytes(kThree));  // reading a file resets the identity
    std::vector<wxString> ids;
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_AUTHOR_ID_SETUP),
                  wxExpectModal<AuthorID>("alexand").Seen(&name, &id).IdsWhileTyping(&ids));
    EXPECT_EQ(name, "Tovik");
    EXPECT_EQ(id, "TOVIK");
    EXPECT_EQ(ids, (std::vector<wxString>{"", "A", "AL", "ALE", "ALEX", "ALEXA", "ALEXA", "ALEXA"}));
    const AuthorIdentity& identity = Doc().m_roster.m_identity;
    EXPECT_EQ(identity.GetName(), "alexand");
    EXPECT_EQ(identity.GetPrefix(), "ALEXA");
    EXPECT_EQ(identity.GetNumber(), 0);
    EXPECT_EQ(identity.GetId(), "TOVIK0");

    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_AUTHOR_ID_SETUP), wxExpectModal<AuthorID>("Zed", wxID_CANCEL));
    EXPECT_EQ(identity.GetName(), "alexand");
    EXPECT_EQ(identity.GetPrefix(), "ALEXA");

    // The next character added carries the new prefix with the next number.
    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Dee");
    Click(IDC_ADD_BUTTON);
    EXPECT_EQ(Doc().m_roster.GetRecord(Doc().m_roster.RecordCount() - 1).GetId(), "ALEXA1");

    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_AUTHOR_ID_SETUP), wxExpectModal<AuthorID>("").IdsWhileTyping(&ids));
    EXPECT_EQ(ids, std::vector<wxString>{""});
    EXPECT_EQ(identity.GetName(), "");
    EXPECT_EQ(identity.GetPrefix(), "");
}

TEST_F(ToolsTest, AuthorNameTheCodePageCannotHoldIsRefused) {
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_AUTHOR_ID_SETUP), wxExpectModal<AuthorID>(L"Li \u674E").StaysOpen(),
                  ExpectMessage(txt::kAuthorNameCharsMessage, txt::kUnsupportedCharsCaption));
    EXPECT_EQ(Doc().m_roster.m_identity.GetName(), "Guest");
}

// One line per character, "ID - First Last", nothing left out, sorted as a
// list box sorts (case does not count), the first line selected.
TEST_F(ToolsTest, MemberIdListShowsEveryCharacterSorted) {
    std::vector<wxString> lines;
    int selected = 0;
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_MEMBER_ID_LIST), wxExpectModal<MemberIDDisplay>().Seen(&lines, &selected));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(selected, wxNOT_FOUND);

    const Ch pell{"Pell", "", "n/a", "", "", "", "", "", "", "", "", "", "", ""};
    const Ch ann{"Ann", "Marie", "Lee", "", "", "", "", "", "", "", "", "", "", ""};
    const Ch noName{"", "", "", "", "", "", "", "", "", "", "", "", "", ""};
    const Ch zoe{"Zo\xEB", "", "Vale", "", "", "", "", "", "", "", "", "", "", ""};
    OpenFile("clan.qmnp", MasterBytes({{pell, "tovik2"}, {ann, "TOVIK10"}, {noName, "ALEXA1"}, {zoe, "Tovik1"}}));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_MEMBER_ID_LIST), wxExpectModal<MemberIDDisplay>().Seen(&lines, &selected));
    EXPECT_EQ(lines, (std::vector<wxString>{"ALEXA1 -  ", "Tovik1 - " + wxString::FromUTF8("Zo\xC3\xAB") + " Vale",
                                            "TOVIK10 - Ann Lee", "tovik2 - Pell n/a"}));
    EXPECT_EQ(selected, 0);
}

// The unlocking code makes an author: the edit buttons, the title "QMN
// Author", a fresh main menu and a reminder; the code is kept, so OK alone
// does it again. Any other code, also none, makes a guest, who may only look,
// and puts the locked-state code back.
TEST_F(ToolsTest, AuthorEditModeWithTheCodeAndWithout) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    wxString shown;
    AuthorMode(wxExpectModal<UnlockPassword>("KM2069431858").Seen(&shown));
    EXPECT_EQ(shown, "");
    EXPECT_TRUE(EditButtonsHidden());
    EXPECT_EQ(Caption(), CaptionOf("Guest"));
    EXPECT_FALSE(Doc().m_editAllowed);
    EXPECT_EQ(Doc().m_roster.m_accessCode, kResetAccessCode);

    wxMenuBar* before = Frame().GetMenuBar();
    AuthorMode(wxExpectModal<UnlockPassword>(kUnlockCode), ImportantMessage());
    EXPECT_TRUE(EditButtonsShown());
    EXPECT_FALSE(Button(IDC_CLEAR_BUTTON)->IsEnabled());
    EXPECT_EQ(Caption(), CaptionOf("QMN Author"));
    EXPECT_TRUE(Doc().m_editAllowed);
    EXPECT_EQ(Doc().m_roster.m_accessCode, kUnlockCode);
    EXPECT_NE(Frame().GetMenuBar(), before) << "a fresh menu";
    EXPECT_NE(Frame().GetMenuBar()->FindItem(ID_AUTHOR_EDIT_MODE), nullptr) << "nothing is taken out of it";

    AuthorMode(wxExpectModal<UnlockPassword>().Seen(&shown), ImportantMessage());
    EXPECT_EQ(shown, kUnlockCode);
    EXPECT_TRUE(Doc().m_editAllowed);

    // Cancel changes nothing.
    AuthorMode(wxExpectModal<UnlockPassword>("wrong", wxID_CANCEL));
    EXPECT_TRUE(Doc().m_editAllowed);
    EXPECT_EQ(Doc().m_roster.m_accessCode, kUnlockCode);

    AuthorMode(wxExpectModal<UnlockPassword>(""));
    EXPECT_TRUE(EditButtonsHidden());
    EXPECT_EQ(Caption(), CaptionOf("Guest"));
    AuthorMode(wxExpectModal<UnlockPassword>(wxID_CANCEL).Seen(&shown));
    EXPECT_EQ(shown, "");

    // A guest cannot add: the button is gone, and so is the command's effect.
    View().OnAddButton();
    EXPECT_FALSE(Doc().m_editing);
}

// A master file opens locked, without the edit buttons: author mode is how
// its keepers change it, and what they add keeps the file's lock.
TEST_F(ToolsTest, AuthorEditsALockedMasterFile) {
    const Ch ann{"Ann", "", "Lee", "", "", "", "", "", "", "", "", "", "", ""};
    OpenFile("clan.qmnp", MasterBytes({{ann, "TOVIK1"}}));
    EXPECT_TRUE(EditButtonsHidden());
    AuthorMode(wxExpectModal<UnlockPassword>(kUnlockCode), ImportantMessage());
    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Bo");
    Click(IDC_ADD_BUTTON);
    const Ch bo{"Bo", "", "", "", "", "", "", "", "Default Story", "", "", "", "", ""};
    // Reading the file started the IDs over.
    EXPECT_EQ(ReadBytes(TempFile("clan.qmnp")), MasterBytes({{ann, "TOVIK1"}, {bo, "TOVIK1"}}));
}

// The commands without a menu item do nothing at all.
TEST_F(ToolsTest, InertCommandsChangeNothing) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    const wxString caption = Caption();
    for (int id : {ID_ZIP_CLAN_FILE, ID_EDIT_CHARACTER_ID, ID_INTEGRATION, ID_QMN_WIKI, ID_STORY_DESCRIPTIONS}) {
        EXPECT_TRUE(SendMenuCommand(Frame(), id)) << id;
        EXPECT_EQ(Frame().GetMenuBar()->FindItem(id), nullptr) << id;
    }
    EXPECT_EQ(Caption(), caption);
    EXPECT_EQ(Lines().size(), 3u);
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kThree));
}

TEST_F(ToolsTest, ToolsCommandsShowTheirPrompts) {
    const struct {
        int id;
        const char* prompt;
    } cases[] = {
        {ID_AUTHOR_EDIT_MODE, "Unlock Edit Mode for QMN Author use"},
        {ID_AUTHOR_ID_SETUP, "QMN Author ID setup"},
        {ID_MEMBER_ID_LIST, "Displays all characters and their ID numbers"},
        {ID_TEXT_DUMP, txt::kPromptTextDump},
    };
    for (const auto& c : cases) {
        wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, c.id);
        highlight.SetEventObject(&Frame());
        Frame().ProcessWindowEvent(highlight);
        EXPECT_EQ(Frame().GetStatusBar()->GetStatusText(0), c.prompt) << c.id;
    }
}

}  // namespace
