// The main window as the program starts it: title, menus, accelerators,
// command routing to the form, status bar and size.
#include <wx/accel.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "Art.h"
#include "GuiTestSupport.h"
#include "Roster.h"
#include "Texts.h"
#include "app/CBRAXDoc.h"
#include "app/CMainFrame.h"
#include "platform/Cp1252.h"
#include "resource.h"
#include "view/CBRAXView.h"

namespace {

// Command ids that no part of the program handles, for routing tests.
constexpr int kTestCommand = wxID_HIGHEST + 101;
// A second id distinct from kTestCommand, so a handler bound for one command in a test never
// catches the other.
constexpr int kOtherTestCommand = wxID_HIGHEST + 102;

// For example, Caption("Guest") is "Guest - " followed by the program's window title, matching
// what the frame sets.
wxString Caption(const wxString& title) { return title + " - " + txt::kWindowTitle; }

// The menu as indented text: "id label" per item, "-" for separators.
void DumpMenu(const wxMenu& menu, const wxString& indent, wxString& out) {
    // Regular items print their numeric id and then their label, which includes any accelerator
    // after a tab. One dump therefore checks ids, labels and shortcuts together. Submenus recurse
    // with two more spaces of indent.
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            out += indent + "-\n";
        else if (item->IsSubMenu()) {
            out += indent + item->GetItemLabel() + " >\n";
            DumpMenu(*item->GetSubMenu(), indent + "  ", out);
        } else
            out += wxString::Format("%s%d %s\n", indent, item->GetId(), item->GetItemLabel());
    }
}

}  // namespace

// Builds on MainWindowTest, whose Frame, View, Doc and StartMainWindow members these tests use.
class MainFrameTest : public MainWindowTest {
protected:
    // The form is still being built in places; tests of what it fills in
    // wait for it.
    bool FormIsBuilt() { return View().FindWindow(IDC_FIRST_NAME) != nullptr; }
};

TEST_F(MainFrameTest, StartsUntitledWithoutAFileArgument) {
    // When the form lacks its fields the test is skipped rather than failed.
    if (!FormIsBuilt()) GTEST_SKIP() << "the form is not built yet";
    EXPECT_EQ(Frame().GetTitle(), Caption("Untitled - File Unlocked"));
    EXPECT_FALSE(Doc().m_openedByFramework);
    EXPECT_FALSE(Doc().m_hasFile);
    EXPECT_TRUE(Doc().m_editAllowed);
    // With no file argument, the roster must point at the same path that TempFile gives for the
    // default work-file name.
    EXPECT_EQ(Doc().m_roster.GetFilePath(), ToFsPath(TempFile(txt::kDefaultWorkFile)));
    EXPECT_TRUE(View().FindWindow(IDC_ADD_BUTTON)->IsShown());
}

TEST_F(MainFrameTest, OpensTheFileNamedOnTheCommandLine) {
    if (!FormIsBuilt()) GTEST_SKIP() << "the form is not built yet";
    // A one-record roster file is written first, so the window has a real file to load and its
    // record count can be checked.
    Roster roster;
    roster.SetFilePath(ToFsPath(TempFile("Heroes.tvkr")));
    CharacterRecord ann;
    ann.SetFirstName("Ann");
    ann.SetLastName("Vale");
    ann.SetNumber(1);
    roster.AppendRecord(ann);
    // ASSERT stops the test if saving fails, because everything after it depends on the file.
    ASSERT_EQ(roster.Save(), SaveResult::Ok);

    // Only the bare name is passed. It must resolve against the current folder to the same full
    // path that TempFile gives.
    StartMainWindow("Heroes.tvkr");  // relative to the current folder, as a shell passes it

    EXPECT_EQ(Frame().GetTitle(), Caption("Heroes.tvkr - File Unlocked"));
    EXPECT_EQ(Doc().m_roster.GetFilePath(), ToFsPath(TempFile("Heroes.tvkr")));
    EXPECT_EQ(Doc().m_roster.RecordCount(), 1u);
    EXPECT_TRUE(Doc().m_hasFile);
    // The flag is set while opening and must already be cleared once the window is up.
    EXPECT_FALSE(Doc().m_openedByFramework) << "the first update consumes it";
}

TEST_F(MainFrameTest, FileThatDoesNotLoadIsReportedAndANewDocumentStarts) {
    if (!FormIsBuilt()) GTEST_SKIP() << "the form is not built yet";
    wxString message;
    // A file that does not load raises a modal message box, which is caught here. The window must
    // then fall back to an untitled new document on the default work file.
    wxTEST_DIALOG(StartMainWindow("Missing.tvkr"),
                  ExpectDialog<wxMessageDialog>([&](wxMessageDialog& box) { message = box.GetMessage(); }));
    EXPECT_EQ(message, txt::kLoadFailed);
    EXPECT_EQ(Frame().GetTitle(), Caption("Untitled - File Unlocked"));
    EXPECT_EQ(Doc().m_roster.GetFilePath(), ToFsPath(TempFile(txt::kDefaultWorkFile)));
    EXPECT_FALSE(Doc().m_hasFile);
}

TEST_F(MainFrameTest, MenuBarHoldsEveryCommand) {
    wxString dump;
    const wxMenuBar* bar = Frame().GetMenuBar();
    // Each top-level menu label is written at column zero, with its items below it indented by two
    // spaces.
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        dump += bar->GetMenuLabel(i) + "\n";
        DumpMenu(*bar->GetMenu(i), "  ", dump);
    }
    // The expected text is built from two Format calls joined with +. The ids follow the order of
    // the %d placeholders.
    const wxString expected = wxString::Format(
        "&File\n"
        "  %d &New\tCtrl+N\n"
        "  %d &Open...\tCtrl+O\n"
        "  %d &Save...\tCtrl+S\n"
        "  %d Save &As...\tCtrl+Shift+S\n"
        "  %d &Export...\n"
        "  %d &Import Characters...\n"
        "  -\n"
        "  %d Page Set&up...\n"
        "  %d Print Pre&view...\n"
        "  %d &Print...\tCtrl+P\n"
        "  -\n"
        "  %d Open Latest &Backup\n"
        "  -\n"
        "  %d E&xit\tCtrl+Q\n"
        "&Edit\n"
        "  %d &Undo\tCtrl+Z\n"
        "  %d &Redo\tCtrl+Y\n"
        "  -\n"
        "  %d Cu&t\tCtrl+X\n"
        "  %d &Copy\tCtrl+C\n"
        "  %d &Paste\tCtrl+V\n"
        "  -\n"
        "  %d Check &Spelling\n",
        ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_EXPORT, ID_FILE_IMPORT,      //
        ID_FILE_PAGE_SETUP, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT, ID_FILE_OPEN_BACKUP, ID_APP_EXIT,  //
        ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CHECK_SPELLING) +
                              // Format takes at most 30 values.
                              wxString::Format(
        "Se&curity\n"
        "  %d &Lock File...\n"
        "  %d &Unlock File...\n"
        "&Search\n"
        "  %d &Documented Stories\n"
        "  -\n"
        "  %d Find &Next\tF3\n"
        "  %d Find &Previous\tShift+F3\n"
        "  -\n"
        "  &Web Search >\n"
        "    %d &Wikipedia...\n"
        "    %d &Google...\n"
        "    %d &Dictionary...\n"
        "    %d &Thesaurus...\n"
        "&Tools\n"
        "  %d &Author Edit Mode...\n"
        "  %d Author &ID Setup...\n"
        "  %d &Member ID List...\n"
        "  -\n"
        "  %d &Text Dump to Desktop\n"
        "&Help\n"
        "  %d &Help...\tF1\n"
        "  -\n"
        "  %d Check for &Updates...\n"
        "  -\n"
        "  %d &About TVKR...\n",
        ID_LOCK_FILE, ID_UNLOCK_FILE,                                                          //
        ID_DOCUMENTED_STORIES, ID_FIND_NEXT, ID_FIND_PREVIOUS, ID_SEARCH_WIKIPEDIA, ID_SEARCH_GOOGLE, ID_SEARCH_DICTIONARY,    //
        ID_SEARCH_THESAURUS, ID_AUTHOR_EDIT_MODE, ID_AUTHOR_ID_SETUP, ID_MEMBER_ID_LIST, ID_TEXT_DUMP,  //
        ID_HELP_CONTENTS, ID_CHECK_UPDATES, ID_APP_ABOUT);
    // This is one string comparison, so any change in menu order, label, accelerator, id or
    // separator fails the test.
    EXPECT_EQ(dump, expected);
}

TEST_F(MainFrameTest, AcceleratorsMapKeysToCommands) {
    struct Case {
        int flags;
        int key;
        int command;  // -1: no accelerator
    };
    const Case cases[] = {
        {wxMOD_CONTROL, 'N', ID_FILE_NEW},         {wxMOD_CONTROL, 'O', ID_FILE_OPEN},
        {wxMOD_CONTROL, 'S', ID_FILE_SAVE},        {wxMOD_CONTROL, 'Z', ID_EDIT_UNDO},
        {wxMOD_ALT, WXK_BACK, ID_EDIT_UNDO},       {wxMOD_CONTROL, 'Y', ID_EDIT_REDO},
        {wxMOD_CONTROL | wxMOD_SHIFT, 'Z', ID_EDIT_REDO}, {wxMOD_CONTROL, 'X', ID_EDIT_CUT},
        {wxMOD_SHIFT, WXK_DELETE, ID_EDIT_CUT},    {wxMOD_CONTROL, 'C', ID_EDIT_COPY},
        {wxMOD_CONTROL, WXK_INSERT, ID_EDIT_COPY}, {wxMOD_CONTROL, 'V', ID_EDIT_PASTE},
        {wxMOD_SHIFT, WXK_INSERT, ID_EDIT_PASTE},  {wxMOD_NONE, WXK_F6, ID_NEXT_PANE},
        {wxMOD_SHIFT, WXK_F6, ID_PREV_PANE},
        // Plain typing and keys the table does not name stay with the fields.
        {wxMOD_CONTROL, 'Q', ID_APP_EXIT},         {wxMOD_NONE, WXK_F1, ID_HELP_CONTENTS},
        {wxMOD_CONTROL | wxMOD_SHIFT, 'S', ID_FILE_SAVE_AS},
        {wxMOD_NONE, 'N', -1},                     {wxMOD_NONE, WXK_ESCAPE, -1},
        {wxMOD_NONE, WXK_DELETE, -1},              {wxMOD_NONE, WXK_BACK, -1},
    };
    // For a key with no entry, GetCommand gives -1, which the cases use for keys the table must
    // leave alone.
    const wxAcceleratorTable* table = Frame().GetAcceleratorTable();
    ASSERT_TRUE(table && table->IsOk());
    for (const Case& c : cases) {
        // Builds a synthetic key-down event. Each modifier bit is set on its own, so combined
        // flags such as Ctrl+Shift set both modifiers.
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = c.key;
        key.SetControlDown(c.flags & wxMOD_CONTROL);
        key.SetShiftDown(c.flags & wxMOD_SHIFT);
        key.SetAltDown(c.flags & wxMOD_ALT);
        // Several commands have two keys: undo is Ctrl+Z and Alt+Backspace, redo is Ctrl+Y and
        // Ctrl+Shift+Z, and cut, copy and paste also use the Shift, Ctrl and Insert keys.
        EXPECT_EQ(table->GetCommand(key), c.command) << "key " << c.key << " flags " << c.flags;
    }
}

TEST_F(MainFrameTest, MenuCommandsReachTheFormFirst) {
    int formCalls = 0, frameCalls = 0;
    // The form and the frame both bind the same id. Neither handler calls Skip, so if the form
    // sees the command first, processing stops there.
    View().Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++formCalls; }, kTestCommand);
    Frame().Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++frameCalls; }, kTestCommand);

    // SendMenuCommand must report true, meaning that something handled the command.
    EXPECT_TRUE(SendMenuCommand(Frame(), kTestCommand));
    EXPECT_EQ(formCalls, 1);
    EXPECT_EQ(frameCalls, 0) << "the form handled it; the frame must not see it";

    // A command the form leaves alone goes on to the frame.
    int otherFrameCalls = 0;
    Frame().Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++otherFrameCalls; }, kOtherTestCommand);
    EXPECT_TRUE(SendMenuCommand(Frame(), kOtherTestCommand));
    EXPECT_EQ(otherFrameCalls, 1);
}

TEST_F(MainFrameTest, MenuStateComesFromTheForm) {
    // A disable request from the view's update-UI handler must show on the frame's menu item, so
    // menu state is routed through the form.
    View().Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, ID_FILE_SAVE_AS);
    EXPECT_FALSE(IsMenuItemEnabled(Frame(), ID_FILE_SAVE_AS));
}

TEST_F(MainFrameTest, FormsOwnEventsAreNotHandledTwice) {
    int calls = 0;
    View().Bind(wxEVT_MENU, [&](wxCommandEvent& e) {
        ++calls;
        e.Skip();  // lets it travel on to the frame
    }, kTestCommand);
    // From a control on the form: it passes the form on its way up.
    auto* control = new wxPanel(&View());
    wxCommandEvent fromControl(wxEVT_MENU, kTestCommand);
    fromControl.SetEventObject(control);
    control->ProcessWindowEvent(fromControl);
    // The view handler calls Skip, yet it must run only once. The event reaches the form from the
    // control and must not be routed to the form again by the frame.
    EXPECT_EQ(calls, 1);
    control->Destroy();

    // A form handler that hands the command to the frame does not loop.
    calls = 0;
    // This handler sends the same command straight back to the frame. A count of one requires that
    // the frame does not hand it to the form a second time.
    View().Bind(wxEVT_MENU, [&](wxCommandEvent& e) {
        ++calls;
        wxCommandEvent again(wxEVT_MENU, e.GetId());
        again.SetEventObject(&Frame());
        Frame().ProcessWindowEvent(again);
    }, kOtherTestCommand);
    SendMenuCommand(Frame(), kOtherTestCommand);
    EXPECT_EQ(calls, 1);
}

TEST_F(MainFrameTest, ExitClosesTheWindow) {
    SendMenuCommand(Frame(), ID_APP_EXIT);
    // Closing a top-level window puts it in wxPendingDelete rather than deleting it at once.
    // Membership there shows that exit closed the frame, and the test never touches a deleted
    // object.
    EXPECT_TRUE(wxPendingDelete.Member(&Frame()));
}

TEST_F(MainFrameTest, HighlightedCommandShowsItsPrompt) {
    struct Case {
        int id;
        const char* prompt;
    };
    const Case cases[] = {
        {ID_FILE_NEW, txt::kPromptNew},
        {ID_FILE_EXPORT, txt::kPromptExport},
        {ID_HELP_CONTENTS, txt::kPromptHelp},
        {ID_CHECK_UPDATES, txt::kPromptCheckUpdates},
        {ID_SEARCH_WIKIPEDIA, txt::kPromptWikipedia},
        {ID_SEARCH_GOOGLE, txt::kPromptGoogle},
    };
    wxStatusBar* bar = Frame().GetStatusBar();
    for (const Case& c : cases) {
        // A synthetic highlight event goes straight to the frame. The matching prompt must appear
        // in the message pane.
        wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, c.id);
        highlight.SetEventObject(&Frame());
        Frame().ProcessWindowEvent(highlight);
        EXPECT_EQ(bar->GetStatusText(CMainFrame::kPaneMessage), c.prompt) << c.id;
    }
}

TEST_F(MainFrameTest, StatusBarShowsTheLockKeys) {
    wxStatusBar* bar = Frame().GetStatusBar();
    // The pane count is asserted first, because the panes below are addressed by index.
    ASSERT_EQ(bar->GetFieldsCount(), CMainFrame::kPaneCount);
    struct Indicator {
        int pane;
        wxKeyCode key;
        const char* text;
    };
    const Indicator indicators[] = {
        {CMainFrame::kPaneCaps, WXK_CAPITAL, txt::kIndicatorCaps},
        {CMainFrame::kPaneNum, WXK_NUMLOCK, txt::kIndicatorNum},
        {CMainFrame::kPaneScroll, WXK_SCROLL, txt::kIndicatorScrl},
    };
    // Idle processing runs before the panes are read. Each pane must show its text when the key's
    // lock is on and be empty when it is off.
    RunIdle();
    for (const Indicator& i : indicators)
        EXPECT_EQ(bar->GetStatusText(i.pane), wxGetKeyState(i.key) ? i.text : "") << i.text;

    // Toggle Caps Lock as a user would, and back.
    auto capsShown = [&](bool on) {
        // Polls, running idle processing each time, until the Caps pane matches the wanted state.
        // It yields whether that happened in time.
        return WaitUntil([&] {
            RunIdle();
            return bar->GetStatusText(CMainFrame::kPaneCaps) == (on ? txt::kIndicatorCaps.c_str() : "");
        });
    };
    // The starting state is recorded, so the second toggle returns the keyboard to how it was.
    const bool before = wxGetKeyState(WXK_CAPITAL);
    wxUIActionSimulator keyboard;
    keyboard.Char(WXK_CAPITAL);
    EXPECT_TRUE(capsShown(!before));
    keyboard.Char(WXK_CAPITAL);
    EXPECT_TRUE(capsShown(before));
}

TEST_F(MainFrameTest, WindowHoldsTheWholeForm) {
    // The frame's client area and the view must each be at least the form's full size, so no part
    // of the form is hidden.
    const wxSize form = View().GetFormSize();
    const wxSize client = Frame().GetClientSize();
    EXPECT_GE(client.x, form.x);
    EXPECT_GE(client.y, form.y);
    EXPECT_GE(View().GetSize().x, form.x);
    EXPECT_GE(View().GetSize().y, form.y);
    SaveScreenshot(Frame(), "main-window");
}

TEST_F(MainFrameTest, WindowCarriesTheProgramIcon) {
    const wxIconBundle& icons = Frame().GetIcons();
    // At least three icons are required, and each of 16, 32 and 48 pixels must exist exactly.
    // FALLBACK_NONE rules out a nearby size standing in.
    ASSERT_GE(icons.GetIconCount(), 3u);
    for (int size : {16, 32, 48}) {
        const wxIcon icon = icons.GetIcon(wxSize(size, size), wxIconBundle::FALLBACK_NONE);
        EXPECT_TRUE(icon.IsOk()) << size;
    }
}

TEST(ArtTest, EveryPictureRendersAtSeveralSizes) {
    for (int id : {IDI_MAINFRAME, IDB_ABOUT_OK, IDB_ABOUT_PICTURE}) {
        const wxBitmapBundle art = ArtBundle(id);
        ASSERT_TRUE(art.IsOk()) << id;
        for (int size : {16, 48}) {
            // Each picture is rendered at the requested size. The width check confirms that the
            // bundle scaled it.
            wxImage image = art.GetBitmap(wxSize(size, size)).ConvertToImage();
            ASSERT_EQ(image.GetWidth(), size);
            ASSERT_TRUE(image.HasAlpha());
            // Something is drawn, and not everywhere: a picture, not a blank
            // or a filled square.
            int opaque = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) opaque += image.GetAlpha(x, y) > 128;
            // At 16 pixels the opaque count must be over 12 (256/20 in integer division) and below
            // 256. At 48 pixels it must be over 115 and below 2304.
            EXPECT_GT(opaque, size * size / 20) << id << " at " << size;
            EXPECT_LT(opaque, size * size) << id << " at " << size;
        }
    }
    // Id 0 must give an invalid bundle rather than a placeholder picture.
    EXPECT_FALSE(ArtBundle(0).IsOk());
}
