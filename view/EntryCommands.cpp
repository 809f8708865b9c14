// The form's Add, Edit, Clear, Back and Delete buttons.
#include "CBRAXView.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "CharacterListBox.h"
#include "StepArrows.h"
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
    m_entryAdding = pressed == m_addButton;
    pressed->SetLabel(txt::kButtonSave);
    other->Disable();
    m_clearButton->Enable();
    m_doc->m_editing = true;
    SetFieldsEditable(true);
    m_backButton->Show();
    m_deleteButton->Disable();
    EnableBrowsing(false);
    FieldCtrl(0)->SetFocus();
}

// While a character is being typed, the list and the search stay put: a
// click there would show another character over the typed text.
void CBRAXView::EnableBrowsing(bool enable) {
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_characterList, m_searchText, m_searchBy, m_searchByArrows,
                                                        m_resetButton})
        w->Enable(enable);
}

// After the second press has committed: `pressed` reads `label` again.
void CBRAXView::EndEntry(wxButton* pressed, const char* label, wxButton* other) {
    pressed->SetLabel(label);
    other->Enable();
    m_clearButton->Disable();
    m_doc->m_editing = false;
    SetFieldsEditable(false);
    EnableBrowsing(true);
}

void CBRAXView::OnAddButton() {
    if (!m_doc->m_editAllowed) {
        m_addButton->Hide();
        return;
    }
    if (!m_doc->m_editing) {
        BeginEntry(m_addButton, m_editButton);
        ClearFields();
        ShowField(kStoryIndex, txt::kDefaultStory);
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
    // Read again because the file had changed: the new character is not in
    // it, but still in the fields, to be saved into what the file holds now.
    if (WriteRoster() == WriteOutcome::Reloaded) return false;
    ListEveryone();
    SelectCharacter(record.GetNumber());
    return true;
}

void CBRAXView::OnEditButton() {
    if (!m_doc->m_editAllowed) {
        m_editButton->Hide();
        return;
    }
    if (!m_doc->m_editing) {
        const int32_t id = m_doc->m_selectedId;
        m_entryOriginal = id >= 1 && static_cast<size_t>(id) <= roster().RecordCount()
                              ? roster().GetRecord(static_cast<size_t>(id - 1))
                              : CharacterRecord();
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
    const WriteOutcome outcome = WriteRoster();
    if (outcome == WriteOutcome::Reloaded) return false;  // the edit is still in the fields
    // Every edit leaves the roster as reading back the file it wrote would:
    // the file holds exactly what was written, so that is done in memory.
    if (outcome == WriteOutcome::Written) r.AdoptWrittenFile();
    ListEveryone();  // the search below shows the character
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
        EnableBrowsing(true);
        m_backButton->Hide();
        ShowSelectedCharacter();
        if (roster().RecordCount() == 0) {
            EnableEditAndDelete();
            ClearFields();
        }
    }
    if (roster().RecordCount() > 0) m_deleteButton->Enable();
}

bool CBRAXView::CommitEntry() {
    if (m_entryAdding)
        OnAddButton();
    else
        OnEditButton();
    return !m_doc->m_editing;
}

bool CBRAXView::EntryChanged() const {
    for (int i = 0; i < form::kFieldCount; ++i) {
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
    name.Trim().Trim(false);
    return name.empty() ? wxString(txt::kUnsavedNoName) : ShortenForMessage(name);
}

bool CBRAXView::ResolvePendingEntry() {
    if (!m_doc->m_editing) return true;
    if (!EntryChanged()) {
        OnBackButton();
        return true;
    }
    const wxString text =
        wxString::Format(m_entryAdding ? txt::kUnsavedAddFormat : txt::kUnsavedEditFormat, EntryName());
    const int answer = TvkrMessageBox(text, txt::kUnsavedCaption, wxYES_NO | wxCANCEL | wxICON_WARNING, this,
                                      {txt::kSaveButton, txt::kDiscardButton, wxString()});
    if (answer == wxID_YES) return CommitEntry();
    if (answer != wxID_NO) return false;
    OnBackButton();
    return true;
}

// The file was read again in the middle of an edit. The character being
// edited is looked for as it was when Edit began; when the file no longer
// holds it, saving the fields adds it instead of replacing someone else.
void CBRAXView::FollowEditAfterReload() {
    const RecordList records = roster().Records();
    for (size_t i = 0; i < records.size(); ++i) {
        bool same = true;
        for (int f = 0; same && f < kRecordFieldCount; ++f) {
            const RecordField field = static_cast<RecordField>(f);
            // Ordinary files do not store the ID.
            same = field == RecordField::Id || records[i].Field(field) == m_entryOriginal.Field(field);
        }
        if (same) {
            m_doc->m_selectedId = static_cast<int32_t>(i + 1);
            return;
        }
    }
    m_entryAdding = true;
    m_editButton->SetLabel(txt::kButtonEdit);
    m_editButton->Disable();
    m_addButton->SetLabel(txt::kButtonSave);
    m_addButton->Enable();
}

void CBRAXView::OnDeleteButton() {
    Roster& r = roster();
    const int sel = m_characterList->GetSelection();
    if (r.RecordCount() > 0 && sel != wxNOT_FOUND) {
        const CharacterListBox::Line line = m_characterList->GetLine(sel);
        const bool valid = line.number >= 1 && static_cast<size_t>(line.number) <= r.RecordCount();
        // The name goes in as it is (a '%' in it is just a character), cut
        // short in the middle when it would make the question too wide.
        const wxString question =
            txt::kDeleteQuestionPrefix + ShortenForMessage(FromCp1252(line.text)) + txt::kDeleteQuestionSuffix;
        if (valid && TvkrMessageBox(question, txt::kDeleteCaption, wxOK | wxCANCEL, this) == wxID_OK) {
            r.m_displayMode = kSearchLastName;
            KeepEarlierWorkFile();
            if (ReportSave(r.RemoveRecord(static_cast<size_t>(line.number - 1))) == WriteOutcome::Reloaded) {
                EnableEditAndDelete();
                return;  // the form shows the file as it is now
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
