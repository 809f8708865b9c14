// The form in daily use: keys in the list, the list and search held still
// while typing, a window that grows, "Search By" with its arrows, the recent
// files in the File menu, the toolbar, and menu items that would do nothing.
#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "DialogExpectations.h"
#include "FormLayout.h"
#include "ViewTestSupport.h"
#include "app/CBRAXDoc.h"
#include "app/CMainFrame.h"
#include "app/RecentFiles.h"
#include "dialogs/CTovikLockPack.h"
#include "view/StepArrows.h"

using namespace viewtest;

namespace {

class FormUseTest : public ViewTest {
protected:
    // A key as the list receives it; true when the list used it.
    bool PressInList(wxEventType type, int key, int modifiers = wxMOD_NONE, wxChar unicode = 0) {
        wxKeyEvent event(type);
        event.m_keyCode = key;
        event.m_uniChar = unicode ? unicode : static_cast<wxChar>(key);
        event.SetControlDown(modifiers & wxMOD_CONTROL);
        event.SetAltDown(modifiers & wxMOD_ALT);
        event.SetEventObject(List());
        return List()->GetEventHandler()->ProcessEvent(event);
    }

    StepArrows* Arrows() {
        for (wxWindow* child : View().GetChildren()) {
            if (auto* arrows = dynamic_cast<StepArrows*>(child)) return arrows;
        }
        return nullptr;
    }
    // A click on the upper (-1) or lower (+1) arrow.
    void ClickArrow(int arrow) {
        StepArrows* arrows = Arrows();
        const wxSize size = arrows->GetClientSize();
        const wxPoint at(size.x / 2, arrow < 0 ? size.y / 4 : size.y * 3 / 4);
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetPosition(at);
            event.SetEventObject(arrows);
            arrows->GetEventHandler()->ProcessEvent(event);
        }
    }

    bool ToolEnabled(int id) {
        Frame().GetToolBar()->UpdateWindowUI(wxUPDATE_UI_NONE);
        return Frame().GetToolBar()->GetToolEnabled(id);
    }
};

const Ch kMarker = {"Orlan", "Wyeth", "Tarrow", "", "", "", "", "", "Memories", "", "", "", "", ""};

// Keys with Alt, Ctrl or Meta go on to the menus; a plain letter still jumps.
TEST_F(FormUseTest, ListLeavesMenuKeysAlone) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    EXPECT_FALSE(PressInList(wxEVT_CHAR, 'f', wxMOD_ALT));
    EXPECT_FALSE(PressInList(wxEVT_CHAR, 's', wxMOD_CONTROL));
    EXPECT_EQ(SelectedLine(), "Lee, Ann");
    EXPECT_TRUE(PressInList(wxEVT_CHAR, 's'));
    EXPECT_EQ(SelectedLine(), "Smith, Bo");
    EXPECT_EQ(Field(IDC_FIRST_NAME)->GetValue(), "Bo");
}

// Enter edits the selected character; Delete asks to delete it.
TEST_F(FormUseTest, EnterEditsAndDeleteDeletesFromTheList) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    SelectLine(1);
    wxTEST_DIALOG(EXPECT_TRUE(PressInList(wxEVT_KEY_DOWN, WXK_DELETE)),
                  ExpectMessage("Are you sure you want to delete Rao, Smita?", txt::kDeleteCaption, wxID_OK));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Lee, Ann", "Smith, Bo"}));
    EXPECT_TRUE(PressInList(wxEVT_KEY_DOWN, WXK_RETURN));
    EXPECT_TRUE(Doc().m_editing);
    EXPECT_EQ(Button(IDC_EDIT_BUTTON)->GetLabel(), "Save");

    // On a locked file neither key does anything.
    Click(IDC_BACK_BUTTON);
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_LOCK_FILE), wxExpectModal<CTovikLockPack>("pw"));
    EXPECT_FALSE(PressInList(wxEVT_KEY_DOWN, WXK_DELETE));
    EXPECT_FALSE(PressInList(wxEVT_KEY_DOWN, WXK_RETURN));
    EXPECT_FALSE(Doc().m_editing);
}

// While a character is being typed, nothing can show another one over it.
TEST_F(FormUseTest, ListAndSearchWaitWhileTyping) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    wxWindow* browsing[] = {List(), Field(IDC_SEARCH_TEXT), SearchBy(), Button(IDC_RESET), Arrows()};
    const std::pair<int, int> entries[] = {{IDC_ADD_BUTTON, IDC_BACK_BUTTON},
                                           {IDC_EDIT_BUTTON, IDC_BACK_BUTTON},
                                           {IDC_EDIT_BUTTON, IDC_EDIT_BUTTON}};
    for (const auto& [begin, end] : entries) {
        Click(begin);
        for (wxWindow* w : browsing) EXPECT_FALSE(w->IsEnabled()) << begin;
        Click(end);
        for (wxWindow* w : browsing) EXPECT_TRUE(w->IsEnabled()) << begin << " then " << end;
    }
}

// After Add the new character is the selected line, shown in the fields.
TEST_F(FormUseTest, AddSelectsTheNewCharacter) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Mia");
    Type(IDC_LAST_NAME, "Ng");
    Click(IDC_ADD_BUTTON);
    EXPECT_EQ(SelectedLine(), "Ng, Mia");
    EXPECT_EQ(Field(IDC_FIRST_NAME)->GetValue(), "Mia");
    EXPECT_TRUE(List()->IsVisible(List()->GetSelection()));
}

// A very long name is cut short in the question, never in what is deleted.
TEST_F(FormUseTest, DeleteQuestionStaysNarrowForALongName) {
    Ch longName = kThree[0];
    longName.last = std::string(4800, 'W');
    OpenFile("long.tvkr", RosterBytes({longName, kThree[1]}));
    SelectLine(1);
    ASSERT_EQ(SelectedLine().size(), 4800u + 5);
    wxString asked;
    wxTEST_DIALOG(Click(IDC_DELETE_BUTTON),
                  ExpectDialog<wxMessageDialog>([&](wxMessageDialog& box) { asked = box.GetMessage(); }));
    EXPECT_LT(asked.length(), 120u);
    EXPECT_TRUE(asked.StartsWith("Are you sure you want to delete WWW"));
    EXPECT_TRUE(asked.EndsWith("W, Ann?"));
    EXPECT_TRUE(asked.Contains(wxString::FromUTF8("\u2026")));
    EXPECT_EQ(ReadBytes(TempFile("long.tvkr")), RosterBytes({kThree[1]}));
}

// Larger than the template, the list and Notes take the room; every other
// control keeps its place in its group.
TEST_F(FormUseTest, ListAndNotesTakeTheRoomOfALargerWindow) {
    const wxRect list = List()->GetRect(), notes = Field(IDC_NOTES)->GetRect();
    const wxRect first = Field(IDC_FIRST_NAME)->GetRect(), edit = Button(IDC_EDIT_BUTTON)->GetRect();
    const wxRect reset = Button(IDC_RESET)->GetRect();
    EXPECT_EQ(View().GetClientSize(), View().GetFormSize());

    Frame().SetClientSize(Frame().GetClientSize() + wxSize(300, 200));
    ProcessPendingEvents();
    WaitUntil([&] { return View().GetClientSize().x >= View().GetFormSize().x + 300; });
    const wxSize grown = View().GetClientSize() - View().GetFormSize();
    ASSERT_EQ(grown, wxSize(300, 200));
    EXPECT_EQ(List()->GetRect(), wxRect(list.x + 150, list.y, list.width + 150, list.height + 200));
    EXPECT_EQ(Field(IDC_NOTES)->GetRect(), wxRect(notes.x, notes.y, notes.width + 150, notes.height + 200));
    EXPECT_EQ(Field(IDC_FIRST_NAME)->GetRect(), first);
    EXPECT_EQ(Button(IDC_EDIT_BUTTON)->GetRect(), wxRect(edit.x, edit.y + 200, edit.width, edit.height));
    EXPECT_EQ(Button(IDC_RESET)->GetRect(), wxRect(reset.x + 150, reset.y + 200, reset.width, reset.height));
    SaveScreenshot(Frame(), "form-larger");
}

// The window comes back at the size it had when the program last ended.
TEST_F(FormUseTest, WindowKeepsItsSizeBetweenRuns) {
    CloseMainWindow();
    UseSettingsFile();
    StartMainWindow();
    const wxSize larger = Frame().GetSize() + wxSize(120, 80);
    Frame().SetSize(larger);
    WaitUntil([&] { return Frame().GetSize() == larger; });
    CloseMainWindow();  // the size is kept as the window goes
    StartMainWindow();
    WaitUntil([&] { return Frame().GetSize() == larger; });
    EXPECT_EQ(Frame().GetSize(), larger);
    CloseMainWindow();
    delete wxConfigBase::Set(nullptr);
}

// The arrows beside "Search By" step through its entries and run the same
// command as choosing one; each is disabled at its end.
TEST_F(FormUseTest, SearchByArrowsStepThroughTheEntries) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    ClickArrow(-1);
    EXPECT_EQ(SearchBy()->GetStringSelection(), "First Name");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ann, Lee", "Bo, Smith", "Smita, Rao"}));
    ClickArrow(-1);  // at the top already
    EXPECT_EQ(SearchBy()->GetStringSelection(), "First Name");
    ClickArrow(1);
    ClickArrow(1);
    EXPECT_EQ(SearchBy()->GetStringSelection(), "Nick Name");
    // The last entry asks for the stories; the chooser is cancelled.
    wxTEST_DIALOG(ClickArrow(1), wxExpectModal<documentedStories>(wxID_CANCEL));
    EXPECT_EQ(SearchBy()->GetStringSelection(), "Last Name");
}

// Opened files are listed above Exit, numbered; one that has gone is taken
// off the list after the load message.
TEST_F(FormUseTest, RecentFilesAreInTheFileMenu) {
    wxFileConfig config(wxEmptyString, wxEmptyString, TempFile("settings.conf"), wxEmptyString,
                        wxCONFIG_USE_LOCAL_FILE);
    RecentFiles recent(config);
    InstallRecentFiles(&recent);
    StartMainWindow();
    OpenFile("three.tvkr", RosterBytes(kThree));
    OpenFile("other.tvkr", RosterBytes({kThree[0]}));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_SAVE_AS), wxExpectModal<wxFileDialog>(TempFile("copy.tvkr")));

    wxMenu* file = Frame().GetMenuBar()->GetMenu(0);
    auto labels = [&] {
        std::vector<wxString> out;
        for (int i = 0; i < 4; ++i) {
            if (wxMenuItem* item = file->FindItem(wxID_FILE1 + i)) out.push_back(item->GetItemLabel());
        }
        return out;
    };
    EXPECT_EQ(labels(), (std::vector<wxString>{"&1 copy.tvkr", "&2 other.tvkr", "&3 three.tvkr"}));
    size_t exitAt = 0, lastAt = 0;
    file->FindChildItem(ID_APP_EXIT, &exitAt);
    file->FindChildItem(wxID_FILE3, &lastAt);
    EXPECT_EQ(lastAt + 2, exitAt);  // a separator between

    SendMenuCommand(Frame(), wxID_FILE3);
    EXPECT_EQ(Caption(), CaptionOf("three.tvkr - File Unlocked"));
    ASSERT_TRUE(wxRemoveFile(TempFile("other.tvkr")));
    wxTEST_DIALOG(SendMenuCommand(Frame(), wxID_FILE3), ExpectMessage(txt::kLoadFailed, txt::kLoadCaption));
    EXPECT_EQ(labels(), (std::vector<wxString>{"&1 three.tvkr", "&2 copy.tvkr"}));
    CloseMainWindow();
    InstallRecentFiles(nullptr);
}

// The toolbar holds the common commands, each enabled as its menu item.
TEST_F(FormUseTest, ToolbarFollowsTheMenu) {
    const int ids[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_EXPORT,
                       ID_LOCK_FILE, ID_UNLOCK_FILE, ID_DOCUMENTED_STORIES, ID_HELP_CONTENTS};
    wxToolBar* bar = Frame().GetToolBar();
    for (int id : ids) {
        ASSERT_NE(bar->FindById(id), nullptr) << id;
        EXPECT_FALSE(bar->GetToolShortHelp(id).empty()) << id;
    }
    auto expectSame = [&](const char* state) {
        for (int id : ids) EXPECT_EQ(ToolEnabled(id), IsMenuItemEnabled(Frame(), id)) << state << " " << id;
    };
    OpenFile("three.tvkr", RosterBytes(kThree));
    expectSame("viewing");
    EXPECT_TRUE(ToolEnabled(ID_LOCK_FILE));
    EXPECT_FALSE(ToolEnabled(ID_UNLOCK_FILE));
    Click(IDC_ADD_BUTTON);
    expectSame("adding");
    Click(IDC_BACK_BUTTON);
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_LOCK_FILE), wxExpectModal<CTovikLockPack>("pw"));
    expectSame("locked");
    EXPECT_FALSE(ToolEnabled(ID_LOCK_FILE));
    EXPECT_TRUE(ToolEnabled(ID_UNLOCK_FILE));
}

// Save and Save As would do nothing on a master file: they are disabled.
TEST_F(FormUseTest, SaveIsDisabledOnAMasterFile) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    EXPECT_TRUE(IsMenuItemEnabled(Frame(), ID_FILE_SAVE));
    EXPECT_TRUE(IsMenuItemEnabled(Frame(), ID_FILE_SAVE_AS));
    OpenFile("clan.tvkr", RosterBytes({kThree[0], kMarker}));
    EXPECT_FALSE(IsMenuItemEnabled(Frame(), ID_FILE_SAVE));
    EXPECT_FALSE(IsMenuItemEnabled(Frame(), ID_FILE_SAVE_AS));
    SendMenuCommand(Frame(), ID_FILE_NEW);
    EXPECT_TRUE(IsMenuItemEnabled(Frame(), ID_FILE_SAVE));
}

}  // namespace
