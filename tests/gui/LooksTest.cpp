// How the form looks and what it says on the real window: the theme's
// colours in the fields and on the toolbar, fields that look as read-only as
// they are while a character is shown, and the status bar after each write.
// Run under a dark theme (GTK_THEME=Adwaita:dark) as well as the default.
#include <cmath>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "Art.h"
#include "DialogExpectations.h"
#include "FormLayout.h"
#include "GuiTestSupport.h"
#include "ViewTestSupport.h"
#include "app/CMainFrame.h"

using namespace viewtest;

namespace {

class LooksTest : public ViewTest {
protected:
    wxString Status() { return Frame().GetStatusBar()->GetStatusText(CMainFrame::kPaneMessage); }
    std::vector<wxTextCtrl*> Fields() {
        std::vector<wxTextCtrl*> fields;
        for (const form::FieldSpec& f : form::kFields) fields.push_back(Field(f.id));
        return fields;
    }
    // A key as the keyboard sends it to `field`, which has the focus.
    void KeyIn(wxTextCtrl* field, int key, int modifiers = wxMOD_NONE) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.m_uniChar = key < WXK_START ? static_cast<wxChar>(key) : static_cast<wxChar>(WXK_NONE);
        event.SetControlDown(modifiers & wxMOD_CONTROL);
        event.SetAltDown(modifiers & wxMOD_ALT);
        event.SetShiftDown(modifiers & wxMOD_SHIFT);
        event.SetEventObject(field);
        field->HandleWindowEvent(event);
    }
};

}  // namespace

// The status bar says what each write did: the roster saved with its count
// (and, the first time, that the file as it was went to the backups), the
// export and the text dump written with their paths. A failed write keeps
// its message box and does not claim success.
TEST_F(LooksTest, TheStatusBarSaysWhatEachWriteDid) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Dee");
    Click(IDC_ADD_BUTTON);
    EXPECT_EQ(Status(), wxString("Saved three.tvkr: 4 characters") + txt::kStatusBackupKept);

    SelectLine(0);
    wxTEST_DIALOG(Click(IDC_DELETE_BUTTON), ExpectDialog<wxMessageDialog>(nullptr, wxID_OK));
    EXPECT_EQ(Status(), "Saved three.tvkr: 3 characters");

    OpenFile("one.tvkr", RosterBytes({kThree[0]}));
    Click(IDC_EDIT_BUTTON);
    Type(IDC_NICK_NAME, "!");
    Click(IDC_EDIT_BUTTON);
    EXPECT_EQ(Status(), wxString("Saved one.tvkr: 1 character") + txt::kStatusBackupKept);
    SaveScreenshot(Frame(), "looks-saved");

    // Export: the path written.
    const wxString exported = TempFile("list.txt");
    {
        TvkrTestingModalHook hook(__FILE__, __LINE__, __func__);
        const wxExpectModal<ExportingOptions> options;
        const wxExpectModal<wxFileDialog> name(exported);
        hook.AddExpectation(options);
        hook.AddExpectation(name);
        SendMenuCommand(Frame(), ID_FILE_EXPORT);
        hook.CheckUnmetExpectations();
    }
    EXPECT_EQ(Status(), wxString::Format(txt::kStatusExportedFormat, exported));

    // Text dump: a home of the test's own, without a desktop folder, takes it.
    {
        const wxString home = TempFile("home");
        ASSERT_TRUE(wxMkdir(home));
        wxString oldHome, oldConfig;
        const bool hadHome = wxGetEnv("HOME", &oldHome), hadConfig = wxGetEnv("XDG_CONFIG_HOME", &oldConfig);
        wxSetEnv("HOME", home);
        wxSetEnv("XDG_CONFIG_HOME", home + "/.config");
        SendMenuCommand(Frame(), ID_TEXT_DUMP);
        hadHome ? wxSetEnv("HOME", oldHome) : wxUnsetEnv("HOME");
        hadConfig ? wxSetEnv("XDG_CONFIG_HOME", oldConfig) : wxUnsetEnv("XDG_CONFIG_HOME");
        EXPECT_EQ(Status(), wxString::Format(txt::kStatusTextDumpFormat, home + "/" + txt::kTextDumpFileName));
    }

    // A write that fails: its message, and the status bar claims nothing.
    Frame().SetStatusText("", CMainFrame::kPaneMessage);
    const wxString folder = TempFile("gone");
    ASSERT_TRUE(wxMkdir(folder));
    WriteBytes(folder + "/two.tvkr", RosterBytes({kThree[0], kThree[1]}));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_OPEN), wxExpectModal<wxFileDialog>(folder + "/two.tvkr"));
    ASSERT_TRUE(wxRemoveFile(folder + "/two.tvkr") && wxRmdir(folder));
    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Eve");
    wxTEST_DIALOG(Click(IDC_ADD_BUTTON), ExpectMessage(txt::kSaveFailed, txt::kSaveCaption));
    EXPECT_EQ(Status(), "");
}
