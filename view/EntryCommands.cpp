// The form's Add, Edit, Clear, Back and Delete buttons.
#include "CBRAXView.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "CharacterListBox.h"
#include "Roster.h"
#include "Texts.h"
#include "app/CBRAXDoc.h"
#include "platform/Cp1252.h"
#include "FormLayout.h"
#include "platform/MessageBox.h"

namespace {
constexpr int kStoryIndex = form::FieldIndex(RecordField::OriginalStory);
}  // namespace

// First press of Add or Edit: `pressed` becomes "Save", the other of the two
// is disabled, the fields open for typing.
void CBRAXView::BeginEntry(wxButton* pressed, wxButton* other) {
    pressed->SetLabel(txt::kButtonSave);
    other->Disable();
    m_clearButton->Enable();
    m_doc->m_editing = true;
    SetFieldsEditable(true);
    m_backButton->Show();
    m_deleteButton->Disable();
    FieldCtrl(0)->SetFocus();
}

// After the second press has committed: `pressed` reads `label` again.
void CBRAXView::EndEntry(wxButton* pressed, const char* label, wxButton* other) {
    pressed->SetLabel(label);
    other->Enable();
    m_clearButton->Disable();
    m_doc->m_editing = false;
    SetFieldsEditable(false);
}

void CBRAXView::OnAddButton() {
    if (!m_doc->m_editAllowed) {
        m_addButton->Hide();
        return;
    }
    if (!m_doc->m_editing) {
        BeginEntry(m_addButton, m_editButton);
        ClearFields();
        FieldCtrl(kStoryIndex)->ChangeValue(txt::kDefaultStory);
        return;
    }
    if (!CommitNewCharacter()) return;  // stays in adding so the user can correct
    EndEntry(m_addButton, txt::kButtonAdd, m_editButton);
    EnableEditAndDelete();
    if (roster().RecordCount() > 0) RunSaveCommand(false);
    m_backButton->Hide();
}

bool CBRAXView::CommitNewCharacter() {
    CharacterRecord record;
    if (!ReadFields(record)) return false;
    Roster& r = roster();
    record.SetNumber(static_cast<int32_t>(r.RecordCount() + 1));
    record.SetId(r.m_identity.NextId());
    r.AppendRecord(record);
    WriteRoster();
    r.BuildLastFirst();
    FillCharacterList();
    OnReset();
    return true;
}

void CBRAXView::OnEditButton() {
    if (!m_doc->m_editAllowed) {
        m_editButton->Hide();
        return;
    }
    if (!m_doc->m_editing) {
        BeginEntry(m_editButton, m_addButton);
        return;
    }
    if (!CommitEditedCharacter()) return;
    EndEntry(m_editButton, txt::kButtonEdit, m_addButton);
    RunSaveCommand(false);
    m_backButton->Hide();
    m_deleteButton->Enable();
}

bool CBRAXView::CommitEditedCharacter() {
    CharacterRecord record;
    if (!ReadFields(record)) return false;
    Roster& r = roster();
    const int32_t id = m_doc->m_selectedId;
    if (id < 1 || static_cast<size_t>(id) > r.RecordCount()) return true;  // nothing to replace
    record.SetNumber(id);
    r.ReplaceRecord(record, static_cast<size_t>(id - 1));
    if (WriteRoster()) {
        // Read back what was written, as every edit does; if that fails the
        // records in memory stay as they are.
        Roster before = r;
        r.ClearRecords();
        if (r.Load() != LoadResult::Ok) {
            r = before;
            TvkrMessageBox(txt::kLoadFailed, txt::kLoadCaption, wxOK, this);
        }
    }
    r.BuildLastFirst();
    FillCharacterList();
    OnReset();
    record.SetDisplayName(record.GetLastName(), record.GetFirstName());
    SetSearchText(record.GetDisplayName());
    OnSearchTextChange();
    return true;
}

void CBRAXView::OnClearButton() {
    if (m_doc->m_editAllowed && m_doc->m_editing) ClearFields();
}

void CBRAXView::OnBackButton() {
    if (!m_doc->m_editAllowed) {
        m_backButton->Hide();
    } else {
        m_addButton->SetLabel(txt::kButtonAdd);
        m_editButton->SetLabel(txt::kButtonEdit);
        m_editButton->Enable();
        m_addButton->Enable();
        m_clearButton->Disable();
        m_doc->m_editing = false;
        SetFieldsEditable(false);
        m_backButton->Hide();
        ShowSelectedCharacter();
        if (roster().RecordCount() == 0) {
            EnableEditAndDelete();
            ClearFields();
        }
    }
    if (roster().RecordCount() > 0) m_deleteButton->Enable();
}

void CBRAXView::LeaveEditing() {
    if (m_doc->m_editing) OnBackButton();
}

void CBRAXView::OnDeleteButton() {
    Roster& r = roster();
    const int sel = m_characterList->GetSelection();
    if (r.RecordCount() > 0 && sel != wxNOT_FOUND) {
        const CharacterListBox::Line line = m_characterList->GetLine(sel);
        const bool valid = line.number >= 1 && static_cast<size_t>(line.number) <= r.RecordCount();
        // The name goes in as it is: a '%' in it is just a character.
        const wxString question = txt::kDeleteQuestionPrefix + FromCp1252(line.text) + txt::kDeleteQuestionSuffix;
        if (valid && TvkrMessageBox(question, txt::kDeleteCaption, wxOK | wxCANCEL, this) == wxID_OK) {
            r.m_displayMode = kSearchLastName;
            if (r.RemoveRecord(static_cast<size_t>(line.number - 1)) != SaveResult::Ok) {
                m_doc->m_saveArmed = true;
                TvkrMessageBox(txt::kSaveFailed, txt::kSaveCaption, wxOK | wxICON_ERROR, this);
            }
            --m_doc->m_selectedId;
            SelectSearchBy(kSearchLastName);
            OnSearchByChange();
            ShowSelectedCharacter();
        }
    }
    EnableEditAndDelete();
    if (r.RecordCount() == 0) ClearFields();
}
