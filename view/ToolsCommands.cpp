// The Tools menu: author edit mode, the author ID and the member ID list.
#include "CBRAXView.h"

#include <wx/button.h>

#include "Roster.h"
#include "Texts.h"
#include "app/CBRAXDoc.h"
#include "app/CMainFrame.h"
#include "dialogs/AuthorID.h"
#include "dialogs/MemberIDDisplay.h"
#include "dialogs/UnlockPassword.h"
#include "platform/MessageBox.h"

namespace {
// The code that unlocks author edit mode; anything else is a guest.
constexpr char kUnlockAccessCode[] = "KM2069431857";
}  // namespace

void CBRAXView::OnAuthorEditMode() {
    // A character being typed is settled first: the guest outcome hides the
    // buttons that would save it.
    if (!ResolvePendingEntry()) return;
    UnlockPassword dialog;
    dialog.m_code = roster().m_accessCode;
    if (dialog.ShowModal() != wxID_OK) return;
    roster().m_accessCode = dialog.m_code;
    const bool author = dialog.m_code == kUnlockAccessCode;
    if (!author) roster().m_accessCode = kResetAccessCode;
    ShowAuthorOutcome(author);
}

// An author may add, edit and delete; a guest may only look. The next New,
// Open, Lock or Unlock sets the buttons from the file's state again.
void CBRAXView::ShowAuthorOutcome(bool author) {
    if (!author) {
        for (wxButton* b : {m_editButton, m_addButton, m_clearButton, m_deleteButton}) b->Hide();
        m_doc->SetTitle(txt::kTitleGuest);
        m_doc->m_editAllowed = false;
        return;
    }
    // A roster shown read-only stays so: nothing could save what is typed.
    if (!m_doc->m_readOnly) {
        for (wxButton* b : {m_editButton, m_addButton, m_clearButton, m_deleteButton}) b->Show();
        m_clearButton->Disable();
        m_doc->m_editAllowed = true;
    }
    m_doc->SetTitle(txt::kTitleAuthor);
    if (auto* frame = wxDynamicCast(GetParent(), CMainFrame)) frame->ResetMenuBar();
    TvkrMessageBox(txt::kAuthorMessage, txt::kAuthorMessageCaption, wxOK, this);
}

// Only the name travels back: the roster's ID number stays, and the next ID
// handed out combines the new prefix with the next number.
void CBRAXView::OnAuthorIdSetup() {
    AuthorID dialog;
    dialog.m_identity.SetName(roster().m_identity.GetName());
    if (dialog.ShowModal() == wxID_OK) roster().m_identity.SetName(dialog.m_identity.GetName());
}

void CBRAXView::OnMemberIdList() {
    MemberIDDisplay dialog;
    dialog.m_lines.reserve(roster().RecordCount());
    // In place: a copy of each whole record would hold every note a second time.
    for (const RecordRef record : roster().Records()) {
        dialog.m_lines.push_back(record.GetId() + txt::kMemberIdSeparator + record.GetFirstName() + " " +
                                 record.GetLastName());
    }
    dialog.ShowModal();
}
