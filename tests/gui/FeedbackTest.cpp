// What the form tells the user on the real window: the count of characters,
// the characters a field holds that a roster file cannot store, and the
// status bar after author edit mode was refused.
#include <string>

#include <wx/statbox.h>
#include <wx/statusbr.h>

#include "DialogExpectations.h"
#include "GuiTestSupport.h"
#include "ViewTestSupport.h"
#include "app/CMainFrame.h"

using namespace viewtest;

namespace {

class FeedbackTest : public ViewTest {
protected:
    wxStaticText* CountBox() { return Ctrl<wxStaticText>(IDC_COUNT); }
    // The static text or box among the form's children that reads `label`.
    wxWindow* ChildLabelled(const wxString& label) {
        for (wxWindow* child : View().GetChildren())
            if (child->GetLabel() == label) return child;
        ADD_FAILURE() << "no control reads " << label;
        return nullptr;
    }
    wxString Status() { return Frame().GetStatusBar()->GetStatusText(CMainFrame::kPaneMessage); }
};

// A refused code tells the guest in the status bar, without a message box,
// until editing comes back with the next file; the dialog says what it asks.
TEST_F(FeedbackTest, GuestIsToldInTheStatusBar) {
    {
        UnlockPassword dialog;
        wxString prompt;
        for (wxWindow* child : dialog.GetChildren())
            if (wxDynamicCast(child, wxStaticText)) prompt = child->GetLabel();
        EXPECT_EQ(prompt, txt::kUnlockPasswordLabel);
    }
    OpenFile("three.tvkr", RosterBytes(kThree));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_AUTHOR_EDIT_MODE), wxExpectModal<UnlockPassword>("guess"));
    EXPECT_EQ(Caption(), CaptionOf("Guest"));
    EXPECT_EQ(Status(), txt::kStatusGuest);

    OpenFile("three.tvkr", RosterBytes(kThree));
    EXPECT_TRUE(Button(IDC_ADD_BUTTON)->IsShown());
    EXPECT_EQ(Status(), "");
}

}  // namespace
