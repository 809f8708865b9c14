// Writing the roster from the form: the Save command, Exit's question about a
// write that failed, and showing a file that a write found changed and read
// again.
#include "CBRAXView.h"

#include "CharacterListBox.h"
#include "Roster.h"

FormModel::WriteOutcome CBRAXView::WriteRoster() {
    const FormModel::WriteOutcome outcome = m_model->Write(*this);
    ShowIfReloaded();
    return outcome;
}

// The file had changed on disk and was read again: the list shows what it
// holds now. While a character is being added or edited its fields are left
// as they are, so that it can be saved into what the file holds now.
void CBRAXView::ShowIfReloaded() {
    if (!m_model->TakeReloaded()) return;
    FillCharacterList();
    if (m_model->Editing()) {
        SetCount(roster().DisplayList().size());
    } else {
        ClearFields();
        ShowSelectedCharacter();
    }
    ShowState();
}

// The Save command's logic. After Add and Edit the commit has just written
// the file (and told the user if that failed), so only an untitled roster is
// asked for a name; the Save command itself writes a named file every time,
// which also retries a write that failed before.
void CBRAXView::RunSaveCommand(bool explicitSave) {
    if (m_model->IsMasterFile()) return;
    if (!m_model->HasFile() || m_model->IsReadOnly()) {
        OnFileSaveAs();
    } else if (explicitSave) {
        WriteRoster();
    }
}

bool CBRAXView::ConfirmExit() {
    if (!ResolvePendingEntry()) return false;
    const bool mayEnd = m_model->ConfirmExit(*this);
    ShowIfReloaded();
    return mayEnd;
}
