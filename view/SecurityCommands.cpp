// The Security menu: Lock File and Unlock File.
#include "CBRAXView.h"

#include "Roster.h"

void CBRAXView::OnLockFile() {
    // A read-only file, or a pending entry left unresolved, stops the command before the model is
    // asked to lock.
    if (m_model->IsReadOnly() || !ResolvePendingEntry()) return;
    m_model->Lock(*this);
    ShowIfReloaded();
    ShowState();
}

void CBRAXView::OnUnlockFile() {
    if (m_model->IsReadOnly() || !ResolvePendingEntry()) return;
    m_model->Unlock(*this);
    ShowIfReloaded();
    ShowState();
}

// Both menu items mirror the model's state flags.
void CBRAXView::OnUpdateLockFile(wxUpdateUIEvent& event) { event.Enable(m_model->State().lockEnabled); }

void CBRAXView::OnUpdateUnlockFile(wxUpdateUIEvent& event) { event.Enable(m_model->State().unlockEnabled); }
