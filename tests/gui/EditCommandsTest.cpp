// Undo, Redo, Cut, Copy and Paste on the form's fields: the history each
// field keeps, and the Edit menu, its keys and the context menu acting on
// the focused field.
#include <string>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "GuiTestSupport.h"
#include "ViewTestSupport.h"
#include "platform/Clipboard.h"
#include "view/FieldHistory.h"

using namespace viewtest;

namespace {

// ---------------------------------------------------------------------------
// The history on its own

// Replays edits on a text and its history: each edit is the text after it.
FieldHistory Replay(const char* start, const std::vector<const char*>& edits) {
    FieldHistory history;
    history.Reset(start);
    for (const char* text : edits) history.Record(text);
    return history;
}

// The texts Undo walks back through until it can go no further.
std::vector<wxString> UndoAll(FieldHistory& history) {
    std::vector<wxString> texts;
    while (auto change = history.Undo()) texts.push_back(change->text);
    return texts;
}

TEST(FieldHistoryTest, GroupsEditsIntoSteps) {
    struct Case {
        const char* what;
        const char* start;
        std::vector<const char*> edits;
        std::vector<wxString> undone;  // the text after each Undo
    };
    const Case cases[] = {
        {"a run of typing is one step", "", {"A", "An", "Ann"}, {""}},
        {"typing elsewhere starts a step", "Ann", {"Anne", "xAnne"}, {"Anne", "Ann"}},
        {"a run of Backspace is one step", "Annie", {"Anni", "Ann", "An"}, {"Annie"}},
        {"a run of Delete is one step", "Annie", {"nnie", "nie"}, {"Annie"}},
        {"typing after Backspace is a step of its own", "Ann", {"An", "Anx"}, {"An", "Ann"}},
        {"typing over a selection goes with it", "Ann Lee", {"Ann K", "Ann Ki", "Ann Kim"},
         {"Ann Lee"}},
        {"a selection deleted, then typed over", "Ann Lee", {"Ann ", "Ann K", "Ann Ki"},
         {"Ann Lee"}},
        {"several characters at once (a drop, a middle-click paste)", "Ann", {"Ann Lee", "Ann Leex"},
         {"Ann Lee", "Ann"}},
        {"typing into a run of equal letters", "helo", {"hello", "helllo", "hellllo"}, {"helo"}},
        {"line breaks in a multi-line field are typed too", "", {"a", "a\n", "a\nb"}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldHistory history = Replay(c.start, c.edits);
        EXPECT_EQ(UndoAll(history), c.undone);
        EXPECT_FALSE(history.CanUndo());
        // Redo walks forward again to where the edits ended.
        wxString last;
        while (auto change = history.Redo()) last = change->text;
        EXPECT_EQ(last, c.edits.back());
    }
}

TEST(FieldHistoryTest, UndoSelectsWhatItBroughtBackAndRedoPutsTheCaretAfter) {
    FieldHistory history = Replay("Ann Lee", {"Ann "});
    auto undone = history.Undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->text, "Ann Lee");
    EXPECT_EQ(undone->selectFrom, 4);
    EXPECT_EQ(undone->selectTo, 7);
    auto redone = history.Redo();
    ASSERT_TRUE(redone);
    EXPECT_EQ(redone->text, "Ann ");
    EXPECT_EQ(redone->selectFrom, 4);
    EXPECT_EQ(redone->selectTo, 4);
}

TEST(FieldHistoryTest, ACommandIsOneStepWhateverTheControlReports) {
    FieldHistory history = Replay("", {"Ann"});
    history.BeginCommand();
    history.Record("An");  // a paste over "n" may arrive as removal and insertion
    history.Record("An Lee");
    history.EndCommand("An Lee");
    history.Record("An Leex");  // typing after a paste is a step of its own
    EXPECT_EQ(UndoAll(history), (std::vector<wxString>{"An Lee", "Ann", ""}));
}

TEST(FieldHistoryTest, NewEditsDropWhatCouldBeRedone) {
    FieldHistory history = Replay("", {"a"});
    history.Undo();
    EXPECT_TRUE(history.CanRedo());
    history.Record("b");
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(UndoAll(history), std::vector<wxString>{""});
}

TEST(FieldHistoryTest, ResetForgetsEverything) {
    FieldHistory history = Replay("", {"a", "ab"});
    history.Reset("Bo");
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.Undo());
    history.Record("Bob");
    EXPECT_EQ(UndoAll(history), std::vector<wxString>{"Bo"});
}

TEST(FieldHistoryTest, KeepsTheNewestStepsOnly) {
    FieldHistory history;
    history.Reset("");
    wxString text;
    for (size_t i = 0; i < FieldHistory::kMaxSteps + 5; ++i) {
        history.BeginCommand();
        text += "x";
        history.EndCommand(text);
    }
    const std::vector<wxString> undone = UndoAll(history);
    ASSERT_EQ(undone.size(), FieldHistory::kMaxSteps);
    EXPECT_EQ(undone.back(), wxString(5, 'x'));
}

// ---------------------------------------------------------------------------
// On the form

class EditCommandsTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        CBRAXView::SetPopupChooser([this](wxWindow&, wxMenu& menu) {
            m_offered.clear();
            for (const wxMenuItem* item : menu.GetMenuItems())
                if (!item->IsSeparator() && item->IsEnabled()) m_offered.push_back(item->GetId());
            ++m_popups;
            return m_choice;
        });
    }
    void TearDown() override {
        CBRAXView::SetPopupChooser({});
        ViewTest::TearDown();
    }

    void Focus(int id) {
        Field(id)->SetFocus();
        ProcessPendingEvents();
    }
    // The command through the Edit menu, as a user can: only when enabled.
    void Menu(int command) {
        ASSERT_TRUE(IsMenuItemEnabled(Frame(), command)) << "menu item " << command << " is disabled";
        SendMenuCommand(Frame(), command);
    }
    // The right button pressed over `window`, and `command` chosen from the
    // menu that opens (wxID_NONE: the menu is dismissed).
    void Context(wxWindow* window, int command) {
        m_choice = command;
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, window->GetId(), window->GetScreenPosition());
        event.SetEventObject(window);
        window->HandleWindowEvent(event);
    }
    // A key as the keyboard sends it to the window that has the focus; waits
    // until `done`, by default until the focused field's text changed.
    void Key(int key, int modifiers, std::function<bool()> done = {}) {
        auto* field = wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl);
        ASSERT_NE(field, nullptr);
        const wxString before = field->GetValue();
        if (!done) done = [field, before] { return field->GetValue() != before; };
        wxUIActionSimulator keyboard;
        // Without a window manager X gives the keys to the window under the
        // pointer.
        keyboard.MouseMove(Frame().GetScreenRect().GetPosition() + wxPoint(40, 80));
        keyboard.Char(key, modifiers);
        WaitUntil(done);
        // Anything else the key would do (a second paste by the field itself)
        // has had its time too.
        WaitUntil([] { return false; }, 100);
    }
    wxString Text(int id) { return Field(id)->GetValue(); }

    std::vector<int> m_offered;
    int m_popups = 0;
    int m_choice = wxID_NONE;
};

// Typing, a paste, more typing and a cut in a one-line field undo step by
// step, through the menu, the keys and the context menu alike; Redo walks
// forward again; the character saved holds the text as it ends.
TEST_F(EditCommandsTest, UndoAndRedoStepByStepInAOneLineField) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    Click(IDC_ADD_BUTTON);
    Focus(IDC_FIRST_NAME);
    EXPECT_FALSE(IsMenuItemEnabled(Frame(), ID_EDIT_UNDO));

    Type(IDC_FIRST_NAME, "Ann");
    ASSERT_TRUE(SetClipboardText(" Lee\nsecond line"));
    Menu(ID_EDIT_PASTE);  // a one-line field takes both lines, joined by a blank
    EXPECT_EQ(Text(IDC_FIRST_NAME), "Ann Lee second line");
    Type(IDC_FIRST_NAME, "!");
    Field(IDC_FIRST_NAME)->SetSelection(0, 4);
    Context(Field(IDC_LAST_NAME), ID_EDIT_CUT);  // over another field: acts on the focused one
    EXPECT_EQ(Text(IDC_FIRST_NAME), "Lee second line!");
    EXPECT_EQ(ClipboardText(), "Ann ");

    Menu(ID_EDIT_UNDO);
    EXPECT_EQ(Text(IDC_FIRST_NAME), "Ann Lee second line!");
    EXPECT_EQ(Field(IDC_FIRST_NAME)->GetStringSelection(), "Ann ");
    Key('Z', wxMOD_CONTROL);
    EXPECT_EQ(Text(IDC_FIRST_NAME), "Ann Lee second line");
    Context(List(), ID_EDIT_UNDO);
    EXPECT_EQ(Text(IDC_FIRST_NAME), "Ann");
    Key(WXK_BACK, wxMOD_ALT);
    EXPECT_EQ(Text(IDC_FIRST_NAME), "");
    EXPECT_FALSE(IsMenuItemEnabled(Frame(), ID_EDIT_UNDO));

    Key('Y', wxMOD_CONTROL);
    EXPECT_EQ(Text(IDC_FIRST_NAME), "Ann");
    Key('Z', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(Text(IDC_FIRST_NAME), "Ann Lee second line");
    Menu(ID_EDIT_REDO);
    Context(Field(IDC_FIRST_NAME), ID_EDIT_REDO);
    EXPECT_EQ(Text(IDC_FIRST_NAME), "Lee second line!");
    EXPECT_FALSE(IsMenuItemEnabled(Frame(), ID_EDIT_REDO));

    Click(IDC_ADD_BUTTON);
    EXPECT_NE(ReadBytes(TempFile("three.tvkr")).find(Scramble("Lee second line!") + "\r\n"), std::string::npos);
}

// Several lines pasted into a one-line field arrive joined by blanks, by the
// Edit menu and by the field's own paste alike; Notes keep the lines.
TEST_F(EditCommandsTest, PastedLinesAreJoinedInAOneLineField) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    Click(IDC_ADD_BUTTON);
    const struct {
        const char* clipboard;
        const char* oneLine;
        const char* notes;
    } cases[] = {
        {"Ann\nLee", "Ann Lee", "Ann\nLee"},
        {"Ann\r\nLee\rVale", "Ann Lee Vale", "Ann\nLee\nVale"},
        {"Ann\n\n\nLee\n", "Ann Lee", "Ann\n\n\nLee\n"},
        {"\r\nAnn  Lee\r\n", "Ann  Lee", "\nAnn  Lee\n"},
        {"Ann", "Ann", "Ann"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard);
        ASSERT_TRUE(SetClipboardText(c.clipboard));
        for (int id : {IDC_FIRST_NAME, IDC_NOTES}) {
            const wxString expected = id == IDC_NOTES ? c.notes : c.oneLine;
            Focus(id);
            Field(id)->ChangeValue("");
            Menu(ID_EDIT_PASTE);
            EXPECT_EQ(Text(id), expected) << "Edit > Paste";
            Field(id)->ChangeValue("");
            Field(id)->Paste();  // the control's own paste
            EXPECT_EQ(Text(id), expected) << "the field's paste";
        }
    }
    // A middle click pastes the selection itself, as does a drop: the lines
    // are joined all the same, and the field keeps typing after them.
    Focus(IDC_NICK_NAME);
    Field(IDC_NICK_NAME)->ChangeValue("Ann ");
    Field(IDC_NICK_NAME)->SetInsertionPointEnd();
    wxTheClipboard->UsePrimarySelection(true);
    {
        wxClipboardLocker lock;
        ASSERT_TRUE(wxTheClipboard->SetData(new wxTextDataObject("Lee\nVale\n")));
    }
    wxTheClipboard->UsePrimarySelection(false);
    const wxRect nick = Field(IDC_NICK_NAME)->GetScreenRect();
    wxUIActionSimulator mouse;
    mouse.MouseMove(wxPoint(nick.GetRight() - 10, nick.y + nick.height / 2));  // after the text
    mouse.MouseClick(wxMOUSE_BTN_MIDDLE);
    EXPECT_TRUE(WaitUntil([this] { return Text(IDC_NICK_NAME) != "Ann "; }));
    EXPECT_EQ(Text(IDC_NICK_NAME), "Ann Lee Vale");
    Type(IDC_NICK_NAME, "!");
    EXPECT_EQ(Text(IDC_NICK_NAME), "Ann Lee Vale!");

    // One step for Undo, as any paste.
    Focus(IDC_LAST_NAME);
    ASSERT_TRUE(SetClipboardText("Lee\nVale"));
    Field(IDC_LAST_NAME)->Paste();
    Menu(ID_EDIT_UNDO);
    EXPECT_EQ(Text(IDC_LAST_NAME), "");

    Field(IDC_FIRST_NAME)->ChangeValue("");
    Field(IDC_NOTES)->ChangeValue("");
    ASSERT_TRUE(SetClipboardText("Ann\nLee"));
    Focus(IDC_FIRST_NAME);
    Menu(ID_EDIT_PASTE);
    Click(IDC_ADD_BUTTON);
    EXPECT_EQ(Doc().m_roster.GetRecord(3).GetFirstName(), "Ann Lee");
}

// The keys reach the Edit commands before the field's own key bindings: a
// paste with Ctrl+V or Shift+Insert inserts the text once, a copy with
// Ctrl+Insert copies.
TEST_F(EditCommandsTest, ClipboardKeysActOnceOnTheFocusedField) {
    Click(IDC_ADD_BUTTON);
    Focus(IDC_LAST_NAME);
    ASSERT_TRUE(SetClipboardText("Vale"));
    Key('V', wxMOD_CONTROL);
    EXPECT_EQ(Text(IDC_LAST_NAME), "Vale");
    Key(WXK_INSERT, wxMOD_SHIFT);
    EXPECT_EQ(Text(IDC_LAST_NAME), "ValeVale");
    Field(IDC_LAST_NAME)->SetSelection(0, 3);
    Key(WXK_INSERT, wxMOD_CONTROL, [] { return ClipboardText() == "Val"; });
    EXPECT_EQ(ClipboardText(), "Val");
    Field(IDC_LAST_NAME)->SetSelection(4, 8);
    Key(WXK_DELETE, wxMOD_SHIFT);
    EXPECT_EQ(Text(IDC_LAST_NAME), "Vale");
    EXPECT_EQ(ClipboardText(), "Vale");
    Key('Z', wxMOD_CONTROL);
    EXPECT_EQ(Text(IDC_LAST_NAME), "ValeVale");
}

// Notes keep their line breaks: typed, pasted and undone, and the history
// ends where the program puts a character into the fields.
TEST_F(EditCommandsTest, UndoInNotesAndNotAcrossCharacters) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    SelectLine(2);  // Smith, Bo: two lines of notes
    Click(IDC_EDIT_BUTTON);
    Focus(IDC_NOTES);
    Field(IDC_NOTES)->SetInsertionPointEnd();
    Type(IDC_NOTES, "\nthree");
    ASSERT_TRUE(SetClipboardText("\r\nfour\r\nfive"));
    Menu(ID_EDIT_PASTE);
    EXPECT_EQ(Text(IDC_NOTES), "line one\nline two\nthree\nfour\nfive");
    Menu(ID_EDIT_UNDO);
    EXPECT_EQ(Text(IDC_NOTES), "line one\nline two\nthree");
    Menu(ID_EDIT_UNDO);
    EXPECT_EQ(Text(IDC_NOTES), "line one\nline two");
    Menu(ID_EDIT_REDO);

    // Back shows the character again: its text is the program's, and Undo
    // cannot bring the typed notes back, nor another character's.
    Click(IDC_BACK_BUTTON);
    SelectLine(0);
    Click(IDC_EDIT_BUTTON);
    Focus(IDC_NOTES);
    EXPECT_FALSE(IsMenuItemEnabled(Frame(), ID_EDIT_UNDO));
    SendMenuCommand(Frame(), ID_EDIT_UNDO);
    EXPECT_EQ(Text(IDC_NOTES), "");
    Focus(IDC_FIRST_NAME);
    SendMenuCommand(Frame(), ID_EDIT_UNDO);
    EXPECT_EQ(Text(IDC_FIRST_NAME), "Ann");

    // The same for the search box: Reset empties it, and Undo has nothing.
    Click(IDC_BACK_BUTTON);
    Focus(IDC_SEARCH_TEXT);
    Type(IDC_SEARCH_TEXT, "smi");
    Menu(ID_EDIT_UNDO);  // Undo in the search box searches again
    EXPECT_EQ(Text(IDC_SEARCH_TEXT), "");
    EXPECT_EQ(Lines().size(), 3u);
    Menu(ID_EDIT_REDO);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Rao, Smita", "Smith, Bo"}));
    Click(IDC_RESET);
    EXPECT_FALSE(IsMenuItemEnabled(Frame(), ID_EDIT_UNDO));
}

// A field changed and undone back to what the program showed is saved with
// the bytes it had, also bytes a field could not have been typed with.
TEST_F(EditCommandsTest, UndoneFieldKeepsItsExactBytes) {
    std::vector<Ch> odd = kThree;
    odd[0].race = "El\x01" "f";
    OpenFile("odd.tvkr", RosterBytes(odd));
    Click(IDC_EDIT_BUTTON);
    Focus(IDC_RACE);
    Type(IDC_RACE, "x");
    Menu(ID_EDIT_UNDO);
    Click(IDC_EDIT_BUTTON);
    EXPECT_EQ(ReadBytes(TempFile("odd.tvkr")), RosterBytes(odd));
}

// What each command offers on what has the focus: a read-only field only
// Copy (with a selection), the list nothing; Paste takes plain text only.
TEST_F(EditCommandsTest, CommandsOfferWhatTheFocusedControlAllows) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    ASSERT_TRUE(SetClipboardText("x"));
    Focus(IDC_FIRST_NAME);
    Field(IDC_FIRST_NAME)->SetSelection(0, 2);
    Context(Field(IDC_FIRST_NAME), ID_EDIT_COPY);
    EXPECT_EQ(m_offered, std::vector<int>{ID_EDIT_COPY});
    EXPECT_EQ(ClipboardText(), "An");
    SendMenuCommand(Frame(), ID_EDIT_PASTE);
    EXPECT_EQ(Text(IDC_FIRST_NAME), "Ann") << "a read-only field takes no paste";

    List()->SetFocus();
    Context(List(), ID_EDIT_COPY);
    EXPECT_TRUE(m_offered.empty());
    EXPECT_EQ(ClipboardText(), "An");

    Click(IDC_EDIT_BUTTON);
    Focus(IDC_NICK_NAME);
    Field(IDC_NICK_NAME)->SetSelection(0, 2);
    Context(Field(IDC_NICK_NAME), wxID_NONE);
    EXPECT_EQ(m_offered, (std::vector<int>{ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}));

    // Formatted text on the clipboard: only its plain text is pasted.
    {
        wxClipboardLocker lock;
        auto* both = new wxDataObjectComposite;
        both->Add(new wxHTMLDataObject("<b>Bold</b> <i>Annie</i>"), true);
        both->Add(new wxTextDataObject("Bold Annie"));
        ASSERT_TRUE(wxTheClipboard->SetData(both));
    }
    Field(IDC_NICK_NAME)->SetSelection(-1, -1);
    Menu(ID_EDIT_PASTE);
    EXPECT_EQ(Text(IDC_NICK_NAME), "Bold Annie");
    EXPECT_EQ(m_popups, 3);

    // A picture on the clipboard, no text: the menus learn it when they open.
    {
        wxClipboardLocker lock;
        ASSERT_TRUE(wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(8, 8))));
    }
    wxMenuEvent opened(wxEVT_MENU_OPEN);
    Frame().ProcessWindowEvent(opened);
    EXPECT_TRUE(WaitUntil([this] { return !IsMenuItemEnabled(Frame(), ID_EDIT_PASTE); }));
}

// A real right-button press on a field opens the form's menu, not the
// field's own, and leaves the focus where it was.
TEST_F(EditCommandsTest, RightButtonOpensTheFormsMenu) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    Focus(IDC_FIRST_NAME);
    wxUIActionSimulator mouse;
    mouse.MouseMove(Field(IDC_NOTES)->GetScreenRect().GetPosition() + wxPoint(10, 10));
    mouse.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(WaitUntil([this] { return m_popups == 1; }));
    EXPECT_EQ(wxWindow::FindFocus(), Field(IDC_FIRST_NAME));
}

}  // namespace
