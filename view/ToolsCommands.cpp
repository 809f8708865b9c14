// The Tools menu: author edit mode, the author ID and the member ID list.
#include "CBRAXView.h"

#include <wx/button.h>

#include "Roster.h"
#include "Texts.h"
#include "FormHost.h"
#include "dialogs/AuthorID.h"
#include "dialogs/MemberIDDisplay.h"
#include "dialogs/UnlockPassword.h"
#include "platform/MessageBox.h"

void CBRAXView::OnAuthorEditMode() {
    // A character being typed is settled first: the guest outcome hides the
    // buttons that would save it.
    if (!ResolvePendingEntry()) return;
    UnlockPassword dialog;
    dialog.m_code = roster().m_accessCode;
    if (dialog.ShowModal() != wxID_OK) return;
    const bool author = m_model->EnterAuthorMode(dialog.m_code);
    ShowState();
    NoteGuest(!author);
    if (!author) return;
    if (m_host) m_host->ResetMenuBar();
    Tell(FormNote::AuthorMode, {});
}

// The guest's note in the status bar lasts while editing is off for it; no
// message box, as the window's title already says "Guest".
void CBRAXView::NoteGuest(bool guest) {
    if (!m_host || (!guest && !m_guestNoted)) return;
    m_guestNoted = guest;
    m_host->ShowStatus(guest ? wxString(txt::kStatusGuest) : wxString());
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
