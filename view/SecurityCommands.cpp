// The Security menu: Lock File and Unlock File.
#include "CBRAXView.h"

#include <wx/button.h>
#include <wx/filename.h>

#include "Roster.h"
#include "Texts.h"
#include "app/CBRAXDoc.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "dialogs/CTovikLockPack.h"

void CBRAXView::OnLockFile() {
    if (m_doc->m_readOnly || !ResolvePendingEntry()) return;
    if (!m_doc->m_hasFile) {
        TvkrMessageBox(txt::kNoFileToLock, txt::kNoFileToLockCaption, wxOK, this);
        return;
    }
    CTovikLockPack dialog;
    if (dialog.ShowModal() != wxID_OK) return;
    Roster& r = roster();
    const std::string previousPassword = r.m_savePassword;
    r.m_savePassword = dialog.m_password;
    r.m_locked = true;
    const WriteOutcome outcome = WriteRoster();
    if (outcome == WriteOutcome::Reloaded) return;  // the form shows the file as it is now
    if (outcome == WriteOutcome::Failed) {
        r.m_savePassword = previousPassword;
        r.m_locked = false;
        return;
    }
    // Unlock compares against the password the file carries now.
    r.m_loadedPassword = dialog.m_password;
    SetTitleLocked(true);
    SetEditButtons(true);
}

void CBRAXView::OnUnlockFile() {
    if (m_doc->m_readOnly || !ResolvePendingEntry()) return;
    CTovikLockPack dialog;
    if (dialog.ShowModal() != wxID_OK) return;
    Roster& r = roster();
    if (dialog.m_password != r.m_loadedPassword) {
        TvkrMessageBox(txt::kInvalidPassword, txt::kInvalidPasswordCaption, wxOK | wxICON_ERROR, this);
        return;
    }
    const std::string previousPassword = r.m_savePassword;
    r.m_savePassword = dialog.m_password;
    r.m_locked = false;
    const WriteOutcome outcome = WriteRoster();
    if (outcome == WriteOutcome::Reloaded) return;
    if (outcome == WriteOutcome::Failed) {
        r.m_savePassword = previousPassword;
        r.m_locked = true;
        return;
    }
    SetEditButtons(false);
    EnableEditAndDelete();
    SetTitleLocked(false);
}

void CBRAXView::OnUpdateLockFile(wxUpdateUIEvent& event) { event.Enable(!m_doc->m_readOnly && !roster().m_locked); }

void CBRAXView::OnUpdateUnlockFile(wxUpdateUIEvent& event) { event.Enable(!m_doc->m_readOnly && roster().m_locked); }
