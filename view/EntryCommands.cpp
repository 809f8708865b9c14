// The form's Add, Edit, Clear, Back and Delete buttons.
#include "CBRAXView.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "CharacterListBox.h"
#include "StepArrows.h"
#include "Roster.h"
#include "Texts.h"
#include "platform/Cp1252.h"
#include "FormLayout.h"
#include "platform/MessageBox.h"

namespace {
constexpr int kStoryIndex = form::FieldIndex(RecordField::OriginalStory);
}  // namespace

// First press of Add or Edit: the button pressed reads "Save", the fields
// open for typing.
void CBRAXView::BeginEntry(bool adding) {
    // The selected id is one-based: with five records, id 3 loads GetRecord(2). Adding, or an id
    // of zero or past the last record, starts the entry from an empty CharacterRecord.
    const int32_t id = m_model->SelectedId();
    const bool known = !adding && id >= 1 && static_cast<size_t>(id) <= roster().RecordCount();
    m_model->BeginEntry(adding, known ? roster().GetRecord(static_cast<size_t>(id - 1)) : CharacterRecord());
    ShowState();
    FieldCtrl(0)->SetFocus();
}

void CBRAXView::OnAddButton() {
    if (!m_model->EditAllowed()) return;
    // Add works in two presses. The first opens an empty entry with the default story, and the
    // second commits it.
    if (!m_model->Editing()) {
        BeginEntry(true);
        ClearFields();
        ShowField(kStoryIndex, txt::kDefaultStory);
        return;
    }
    if (!CommitNewCharacter()) return;  // stays in adding so the user can correct
    m_model->EndEntry();
    ShowState();
    // The roster is saved only when it holds a record. ShowState runs both before and after the
    // save, so the ended entry is shown first and the state the save leaves is shown last.
    if (roster().RecordCount() > 0) RunSaveCommand(false);
    ShowState();
}

bool CBRAXView::CommitNewCharacter() {
    CharacterRecord record;
    if (!ReadEntry(record)) return false;
    const bool committed = m_model->CommitNew(record, *this);
    // ShowIfReloaded runs before the result is checked, so a failed commit still refreshes the
    // form.
    ShowIfReloaded();
    if (!committed) return false;
    ListEveryone();
    // The new record is the last one, so its one-based id is the record count: with four records,
    // character 4 is selected.
    SelectCharacter(static_cast<int32_t>(roster().RecordCount()));
    return true;
}

void CBRAXView::OnEditButton() {
    if (!m_model->EditAllowed()) return;
    if (!m_model->Editing()) {
        BeginEntry(false);
        return;
    }
    if (!CommitEditedCharacter()) return;
    m_model->EndEntry();
    ShowState();
    RunSaveCommand(false);
    ShowState();
}

bool CBRAXView::CommitEditedCharacter() {
    CharacterRecord record;
    if (!ReadEntry(record)) return false;
    const int32_t id = m_model->SelectedId();
    const bool committed = m_model->CommitEdit(record, *this);
    ShowIfReloaded();
    if (!committed) return false;
    // If the id is outside 1..RecordCount, this returns true without searching.
    if (id < 1 || static_cast<size_t>(id) > roster().RecordCount()) return true;  // nothing was replaced
    // The search below shows the character; listing everyone first would
    // only be replaced at once.
    ForgetSearch();
    // The display name is rebuilt from the last and first name and put in the search box. The
    // search then runs as if it had been typed.
    record.SetDisplayName(record.GetLastName(), record.GetFirstName());
    SetSearchText(record.GetDisplayName());
    OnSearchTextChange();
    return true;
}

void CBRAXView::OnClearButton() {
    if (m_model->EditAllowed() && m_model->Editing()) ClearFields();
}

void CBRAXView::OnBackButton() {
    if (m_model->EditAllowed()) {
        m_model->EndEntry();
        ShowSelectedCharacter();
        if (roster().RecordCount() == 0) ClearFields();
    }
    ShowState();
}

bool CBRAXView::CommitEntry() {
    // This presses the button of the current mode a second time. A failed commit leaves editing
    // on, so the result is false.
    if (m_model->IsAdding())
        OnAddButton();
    else
        OnEditButton();
    return !m_model->Editing();
}

bool CBRAXView::EntryChanged() {
    for (int i = 0; i < form::kFieldCount; ++i) {
        // A field counts as changed only if it differs from m_shown. Text typed back to what was
        // shown counts as unchanged.
        if (FieldCtrl(i)->GetValue() != m_shown[i].text) return true;
    }
    return false;
}

// The first and last name as typed, for questions about the character.
wxString CBRAXView::EntryName() const {
    wxString name = FieldCtrl(form::FieldIndex(RecordField::FirstName))->GetValue();
    const wxString last = FieldCtrl(form::FieldIndex(RecordField::LastName))->GetValue();
    if (!name.empty() && !last.empty()) name += ' ';
    name += last;
    // Trimming drops the blank when only one name is given: first "Ann" and an empty last name
    // give "Ann". No name at all gives kUnsavedNoName.
    name.Trim().Trim(false);
    return name.empty() ? wxString(txt::kUnsavedNoName) : ShortenForMessage(name);
}

bool CBRAXView::ResolvePendingEntry() {
    // This returns true once nothing is pending: editing was not open, the entry was unchanged or
    // discarded, or Save committed it. Cancel returns false.
    if (!m_model->Editing()) return true;
    if (!EntryChanged()) {
        OnBackButton();
        return true;
    }
    switch (UnsavedCharacter(m_model->IsAdding())) {
        case Pending::Save: return CommitEntry();
        case Pending::Discard: OnBackButton(); return true;
        case Pending::Cancel: break;
    }
    return false;
}

// Anywhere else Esc goes on to do what it always did.
void CBRAXView::OnEscapeKey(wxKeyEvent& event) {
    // Only a bare Esc during editing is taken.
    if (event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers() || !m_model->Editing()) {
        event.Skip();
        return;
    }
    ResolvePendingEntry();
}

void CBRAXView::OnDeleteButton() {
    const int sel = m_characterList->GetSelection();
    if (roster().RecordCount() > 0 && sel != wxNOT_FOUND) {
        // The row's line supplies the position number and text that Delete asks about.
        const CharacterListBox::Line line = m_characterList->GetLine(sel);
        switch (m_model->Delete(line.number, line.text, *this)) {
            case FormModel::DeleteOutcome::Reloaded:
                ShowIfReloaded();
                ShowState();
                // A reload returns early, which skips the ClearFields and ShowState below.
                return;  // the form shows the file as it is now
            case FormModel::DeleteOutcome::Deleted:
                // After a deletion the search goes back to last name and runs again.
                SelectSearchBy(kSearchLastName);
                OnSearchByChange();
                ShowSelectedCharacter();
                break;
            case FormModel::DeleteOutcome::NotDeleted: break;
        }
    }
    // An empty roster leaves nothing to show, so the fields are cleared.
    if (roster().RecordCount() == 0) ClearFields();
    ShowState();
}
