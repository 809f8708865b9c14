// The program by keyboard alone: the menus' access keys, the keys their items
// show and the help's page of keys, and keys pressed as a user presses them
// reaching their command once, in the form, the search box and dialogs; Esc
// leaving adding and editing as Back does.
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <wx/accel.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/stream.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "GuiTestSupport.h"
#include "ViewTestSupport.h"
#include "platform/Clipboard.h"
#include "view/HelpCommands.h"

using namespace viewtest;

namespace {

// The letter after a label's one '&' ("&&" is a plain '&'), upper-cased;
// 0 when the label has no access key or more than one.
wxUniChar AccessKey(const wxString& label) {
    wxUniChar key = 0;
    int marks = 0;
    for (size_t i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != '&') continue;
        if (label[i + 1] == '&') {
            ++i;
            continue;
        }
        ++marks;
        key = wxString(label[i + 1]).Upper()[0];
    }
    return marks == 1 ? key : wxUniChar(0);
}

// Every item of `menu` and of its submenus has an access key of its own in
// its menu.
void ExpectOwnAccessKeys(const wxMenu& menu, const wxString& where) {
    std::map<wxUniChar, wxString> taken;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) continue;
        const wxString label = item->GetItemLabel().BeforeFirst('\t');
        const wxUniChar key = AccessKey(label);
        EXPECT_NE(key, wxUniChar(0)) << where << ": \"" << label << "\" needs exactly one access key";
        if (key != wxUniChar(0)) {
            const auto [other, isNew] = taken.emplace(key, label);
            EXPECT_TRUE(isNew) << where << ": \"" << label << "\" and \"" << other->second << "\" share "
                               << wxString(key);
        }
        if (item->IsSubMenu()) ExpectOwnAccessKeys(*item->GetSubMenu(), where + " > " + label);
    }
}

// The key an item shows ("Ctrl+N"), or empty.
wxString ShownKey(const wxMenuItem& item) { return item.GetItemLabel().AfterFirst('\t'); }

template <class F>
void ForEachItem(const wxMenu& menu, const F& f) {
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu())
            ForEachItem(*item->GetSubMenu(), f);
        else if (!item->IsSeparator())
            f(*item);
    }
}

// The keys in the first column of the help's page of keys ("Ctrl+Z,
// Alt+Backspace" is two), read from the help book the build makes.
std::set<std::string> KeysInHelp() {
    const wxString book = FindHelpBook(".");
    if (book.empty()) return {};
    wxFFileInputStream file(book);
    wxZipInputStream zip(file);
    std::string page;
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        if (entry->GetName() != "keys.html") continue;
        char buffer[4096];
        while (zip.Read(buffer, sizeof buffer).LastRead() > 0) page.append(buffer, zip.LastRead());
    }
    std::set<std::string> keys;
    const std::regex firstCell("<tr><td>([^<]*)</td>");
    for (std::sregex_iterator it(page.begin(), page.end(), firstCell), end; it != end; ++it) {
        const std::string cell = (*it)[1];
        size_t from = 0;
        for (size_t comma; (comma = cell.find(", ", from)) != std::string::npos; from = comma + 2)
            keys.insert(cell.substr(from, comma - from));
        keys.insert(cell.substr(from));
    }
    return keys;
}

}  // namespace

class KeyboardTest : public ViewTest {
protected:
    // A key as the keyboard sends it, over `window` (the form by default):
    // without a window manager X gives the keys to the window under the
    // pointer. Waits until `done`.
    void Press(int key, int modifiers, const std::function<bool()>& done, wxWindow* window = nullptr) {
        wxUIActionSimulator keyboard;
        const wxRect over = window ? window->GetScreenRect() : Frame().GetScreenRect();
        keyboard.MouseMove(over.GetPosition() + (window ? wxPoint(5, 5) : wxPoint(40, 80)));
        keyboard.Char(key, modifiers);
        EXPECT_TRUE(WaitUntil(done)) << "key " << key << " did nothing";
        // Whatever else the key would do (the same command a second time)
        // has had its time too.
        WaitUntil([] { return false; }, 150);
    }
    void Focus(wxWindow* window) {
        window->SetFocus();
        ProcessPendingEvents();
    }
    // Counts `command` reaching the form, and keeps it from doing anything.
    int* CountRuns(int command) {
        auto counter = std::make_shared<int>(0);
        m_counters.push_back(counter);
        View().Bind(wxEVT_MENU, [counter](wxCommandEvent&) { ++*counter; }, command);
        return counter.get();
    }
    FormModel& Model() { return *View().GetModel(); }

    std::vector<std::shared_ptr<int>> m_counters;
};

TEST_F(KeyboardTest, EveryMenuItemHasItsOwnAccessKey) {
    const wxMenuBar* bar = Frame().GetMenuBar();
    std::map<wxUniChar, wxString> menus;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        const wxString title = bar->GetMenuLabel(i);
        const wxUniChar key = AccessKey(title);
        EXPECT_NE(key, wxUniChar(0)) << title;
        EXPECT_TRUE(menus.emplace(key, title).second) << title << " shares its access key";
        ExpectOwnAccessKeys(*bar->GetMenu(i), title);
    }
}

// The keys the items show are the keys that run them, and the help lists
// each of them, and Esc.
TEST_F(KeyboardTest, ItemsShowTheirKeysAndTheHelpListsThem) {
    const std::map<int, wxString> shown = {
        {ID_FILE_NEW, "Ctrl+N"},       {ID_FILE_OPEN, "Ctrl+O"},     {ID_FILE_SAVE, "Ctrl+S"},
        {ID_FILE_SAVE_AS, "Ctrl+Shift+S"}, {ID_APP_EXIT, "Ctrl+Q"},  {ID_EDIT_UNDO, "Ctrl+Z"},
        {ID_EDIT_REDO, "Ctrl+Y"},      {ID_EDIT_CUT, "Ctrl+X"},      {ID_EDIT_COPY, "Ctrl+C"},
        {ID_EDIT_PASTE, "Ctrl+V"},     {ID_HELP_CONTENTS, "F1"},     {ID_FILE_PRINT, "Ctrl+P"},
        {ID_FIND_NEXT, "F3"},          {ID_FIND_PREVIOUS, "Shift+F3"},
    };
    const std::set<std::string> inHelp = KeysInHelp();
    ASSERT_FALSE(inHelp.empty()) << "the build makes the help book, with its page of keys";
    EXPECT_TRUE(inHelp.count("Esc"));

    const wxAcceleratorTable* table = Frame().GetAcceleratorTable();
    const wxMenuBar* bar = Frame().GetMenuBar();
    int withKeys = 0;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        ForEachItem(*bar->GetMenu(i), [&](const wxMenuItem& item) {
            const auto it = shown.find(item.GetId());
            const wxString key = ShownKey(item);
            EXPECT_EQ(key, it == shown.end() ? wxString() : it->second) << item.GetItemLabel();
            if (key.empty()) return;
            ++withKeys;
            EXPECT_TRUE(inHelp.count(key.ToStdString())) << key << " is not on the help's page of keys";
            wxAcceleratorEntry entry;
            ASSERT_TRUE(entry.FromString(key)) << key;
            wxKeyEvent press(wxEVT_KEY_DOWN);
            press.m_keyCode = entry.GetKeyCode();
            press.SetControlDown(entry.GetFlags() & wxACCEL_CTRL);
            press.SetShiftDown(entry.GetFlags() & wxACCEL_SHIFT);
            press.SetAltDown(entry.GetFlags() & wxACCEL_ALT);
            EXPECT_EQ(table->GetCommand(press), item.GetId()) << key << " runs another command";
        });
    }
    EXPECT_EQ(withKeys, static_cast<int>(shown.size())) << "an item is missing from the menus";
}

// A key shown in the menu is also the menu's own key in GTK: pressed in the
// search box, each still runs its command once.
TEST_F(KeyboardTest, KeysRunTheirCommandOnce) {
    struct Case {
        int key;
        int modifiers;
        int command;
    };
    const Case cases[] = {
        {'N', wxMOD_CONTROL, ID_FILE_NEW},
        {'O', wxMOD_CONTROL, ID_FILE_OPEN},
        {'S', wxMOD_CONTROL, ID_FILE_SAVE},
        {'S', wxMOD_CONTROL | wxMOD_SHIFT, ID_FILE_SAVE_AS},
        {'Q', wxMOD_CONTROL, ID_APP_EXIT},
        {WXK_F1, wxMOD_NONE, ID_HELP_CONTENTS},
    };
    Focus(Field(IDC_SEARCH_TEXT));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const int* runs = CountRuns(c.command);
        Press(c.key, c.modifiers, [runs] { return *runs > 0; });
        EXPECT_EQ(*runs, 1);
    }
    EXPECT_EQ(Field(IDC_SEARCH_TEXT)->GetValue(), "") << "no key was typed into the box";
}

// Alt+F opens the File menu and O chooses Open in it.
TEST_F(KeyboardTest, AccessKeysChooseFromTheMenu) {
    const int* opens = CountRuns(ID_FILE_OPEN);
    Focus(Field(IDC_SEARCH_TEXT));
    wxUIActionSimulator keyboard;
    keyboard.MouseMove(Frame().GetScreenRect().GetPosition() + wxPoint(40, 80));
    keyboard.Char('F', wxMOD_ALT);
    // The menu is open now; a user sees what it offers.
    WaitUntil([] { return false; }, 500);
    wxString dir;
    if (wxGetEnv("TVKR_SCREENSHOT_DIR", &dir) && !dir.empty()) {
        const wxRect rect = Frame().GetScreenRect();
        const wxString crop = wxString::Format("%dx%d+%d+%d", rect.width, rect.height, rect.x, rect.y);
        const wxString path = wxFileName(dir, "file-menu.png").GetFullPath();
        const wxScopedCharBuffer cropArg = crop.utf8_str(), pathArg = path.utf8_str();
        const char* argv[] = {"import", "-window", "root", "-crop", cropArg.data(), pathArg.data(), nullptr};
        wxExecute(argv, wxEXEC_SYNC | wxEXEC_NOEVENTS);
    }
    keyboard.Char('O');
    EXPECT_TRUE(WaitUntil([opens] { return *opens > 0; }));
    WaitUntil([] { return false; }, 150);
    EXPECT_EQ(*opens, 1);
    EXPECT_EQ(Field(IDC_SEARCH_TEXT)->GetValue(), "");
}

// The edit keys act on what has the focus: once in the search box, and in a
// dialog on the dialog's field, not on the form.
TEST_F(KeyboardTest, EditKeysActInTheSearchBoxAndInDialogs) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    wxTextCtrl* search = Field(IDC_SEARCH_TEXT);
    Focus(search);
    ASSERT_TRUE(SetClipboardText("smi"));
    Press('V', wxMOD_CONTROL, [search] { return !search->IsEmpty(); });
    EXPECT_EQ(search->GetValue(), "smi");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Rao, Smita", "Smith, Bo"}));

    wxDialog dialog(&Frame(), wxID_ANY, "Keys");
    auto* text = new wxTextCtrl(&dialog, wxID_ANY, "", wxPoint(10, 10), wxSize(200, -1));
    dialog.SetClientSize(220, 60);
    dialog.Move(Frame().GetScreenPosition() + wxPoint(60, 60));
    dialog.Show();
    WaitUntil([&] { return dialog.IsShownOnScreen(); });
    Focus(text);
    ASSERT_TRUE(SetClipboardText("Vale"));
    Press('V', wxMOD_CONTROL, [text] { return !text->IsEmpty(); }, text);
    EXPECT_EQ(text->GetValue(), "Vale");
    EXPECT_EQ(search->GetValue(), "smi") << "the form's box keeps its text";
    dialog.Hide();
}

// Esc while adding or editing goes back to viewing as Back does; where typed
// text would be lost it asks first: Save commits, Don't Save goes back,
// Cancel stays.
TEST_F(KeyboardTest, EscGoesBackAsBackAfterAskingAboutTypedText) {
    struct Case {
        const char* what;
        int button;          // Add or Edit
        const char* typed;   // into Last Name; nullptr: nothing typed
        int answer;          // to the question, when there is one
        bool staysEditing;
        size_t records;      // in the roster afterwards
        const char* inFile;  // a last name the file then holds, or nullptr
    };
    const Case cases[] = {
        {"adding, nothing typed", IDC_ADD_BUTTON, nullptr, 0, false, 3, nullptr},
        {"editing, nothing changed", IDC_EDIT_BUTTON, nullptr, 0, false, 3, nullptr},
        {"adding, typed, Cancel", IDC_ADD_BUTTON, "Ray", wxID_CANCEL, true, 3, nullptr},
        {"adding, typed, Don't Save", IDC_ADD_BUTTON, "Ray", wxID_NO, false, 3, nullptr},
        {"adding, typed, Save", IDC_ADD_BUTTON, "Ray", wxID_YES, false, 4, "Ray"},
        {"editing, typed, Save", IDC_EDIT_BUTTON, "Leeson", wxID_YES, false, 3, "Leeson"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString file = wxString::Format("case%d.tvkr", static_cast<int>(&c - cases));
        OpenFile(file, RosterBytes(kThree));
        SelectLine(0);  // Lee, Ann
        Click(c.button);
        Focus(Field(IDC_LAST_NAME));
        if (!c.typed) {
            Press(WXK_ESCAPE, wxMOD_NONE, [&] { return !Model().Editing(); });
        } else {
            Field(IDC_LAST_NAME)->SetValue("");
            Type(IDC_LAST_NAME, c.typed);
            const bool adding = c.button == IDC_ADD_BUTTON;
            const wxString name = adding ? wxString(c.typed) : "Ann " + wxString(c.typed);
            const wxString question = wxString::Format(adding ? txt::kUnsavedAddFormat : txt::kUnsavedEditFormat, name);
            bool asked = false;
            wxTEST_DIALOG(Press(WXK_ESCAPE, wxMOD_NONE, [&] { return asked; }),
                          Msg(
                              [&](wxMessageDialog& box) {
                                  asked = true;
                                  EXPECT_EQ(box.GetMessage(), question);
                                  EXPECT_EQ(box.GetCaption(), txt::kUnsavedCaption);
                              },
                              c.answer));
        }
        EXPECT_EQ(Model().Editing(), c.staysEditing);
        EXPECT_EQ(FieldsEditable(), c.staysEditing);
        if (c.staysEditing) {
            EXPECT_EQ(Field(IDC_LAST_NAME)->GetValue(), c.typed) << "the typed text stays";
        }
        EXPECT_EQ(Doc().m_roster.RecordCount(), c.records);
        if (c.inFile) {
            EXPECT_NE(ReadBytes(TempFile(file)).find(Scramble(c.inFile) + "\r\n"), std::string::npos);
        } else {
            EXPECT_EQ(ReadBytes(TempFile(file)), RosterBytes(kThree));
        }
        if (Model().Editing()) Click(IDC_BACK_BUTTON);
    }
}

// Viewing, Esc changes nothing: the search box keeps its text.
TEST_F(KeyboardTest, EscWhileViewingChangesNothing) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    wxTextCtrl* search = Field(IDC_SEARCH_TEXT);
    Focus(search);
    Type(IDC_SEARCH_TEXT, "smi");
    wxUIActionSimulator keyboard;
    keyboard.MouseMove(Frame().GetScreenRect().GetPosition() + wxPoint(40, 80));
    keyboard.Char(WXK_ESCAPE);
    // A letter typed after it arrives after it: Esc has had its turn then.
    Press('x', wxMOD_NONE, [search] { return search->GetValue() == "smix"; });
    EXPECT_FALSE(Model().Editing());
    EXPECT_EQ(search->GetValue(), "smix");
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kThree));
}
