#include "CBRAXView.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "CharacterListBox.h"
#include "FieldText.h"
#include "FormLayout.h"
#include "Roster.h"
#include "Texts.h"
#include "app/CBRAXApp.h"
#include "app/CBRAXDoc.h"
#include "dialogs/CTovikLockPack.h"
#include "dialogs/documentedStories.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "resource.h"

wxBEGIN_EVENT_TABLE(CBRAXView, wxPanel)
    EVT_BUTTON(IDC_EDIT_BUTTON, CBRAXView::OnEditButton)
    EVT_BUTTON(IDC_ADD_BUTTON, CBRAXView::OnAddButton)
    EVT_BUTTON(IDC_CLEAR_BUTTON, CBRAXView::OnClearButton)
    EVT_BUTTON(IDC_DELETE_BUTTON, CBRAXView::OnDeleteButton)
    EVT_BUTTON(IDC_BACK_BUTTON, CBRAXView::OnBackButton)
    EVT_LISTBOX_DCLICK(IDC_CHARACTER_LIST, CBRAXView::OnCharacterDblClk)
    EVT_LISTBOX(IDC_CHARACTER_LIST, CBRAXView::OnCharacterSelChange)
    EVT_LISTBOX(IDC_SEARCH_BY, CBRAXView::OnSearchByChange)
    EVT_LISTBOX_DCLICK(IDC_SEARCH_BY, CBRAXView::OnSearchByDoubleClick)
    EVT_TEXT(IDC_SEARCH_TEXT, CBRAXView::OnSearchTextChange)
    EVT_BUTTON(IDC_RESET, CBRAXView::OnReset)
    EVT_MENU(ID_DOCUMENTED_STORIES, CBRAXView::OnDocumentedStories)
    EVT_MENU(ID_FILE_NEW, CBRAXView::OnFileNew)
    EVT_MENU(ID_FILE_OPEN, CBRAXView::OnFileOpen)
    EVT_MENU(ID_FILE_SAVE, CBRAXView::OnFileSave)
    EVT_MENU(ID_FILE_SAVE_AS, CBRAXView::OnFileSaveAs)
    EVT_MENU(ID_LOCK_FILE, CBRAXView::OnLockFile)
    EVT_MENU(ID_UNLOCK_FILE, CBRAXView::OnUnlockFile)
    EVT_MENU(ID_FILE_OPEN_BACKUP, CBRAXView::OnOpenBackup)
    EVT_UPDATE_UI(ID_LOCK_FILE, CBRAXView::OnUpdateLockFile)
    EVT_UPDATE_UI(ID_UNLOCK_FILE, CBRAXView::OnUpdateUnlockFile)
    // Commands that are not built yet stay disabled.
    EVT_UPDATE_UI(ID_FILE_EXPORT, CBRAXView::OnUpdateNotYetAvailable)
    EVT_UPDATE_UI(ID_EDIT_UNDO, CBRAXView::OnUpdateNotYetAvailable)
    EVT_UPDATE_UI(ID_EDIT_REDO, CBRAXView::OnUpdateNotYetAvailable)
    EVT_UPDATE_UI(ID_EDIT_CUT, CBRAXView::OnUpdateNotYetAvailable)
    EVT_UPDATE_UI(ID_EDIT_COPY, CBRAXView::OnUpdateNotYetAvailable)
    EVT_UPDATE_UI(ID_EDIT_PASTE, CBRAXView::OnUpdateNotYetAvailable)
    EVT_UPDATE_UI(ID_HELP_CONTENTS, CBRAXView::OnUpdateNotYetAvailable)
    EVT_UPDATE_UI(ID_CHECK_UPDATES, CBRAXView::OnUpdateNotYetAvailable)
    EVT_UPDATE_UI_RANGE(ID_SEARCH_DICTIONARY, ID_SEARCH_GOOGLE, CBRAXView::OnUpdateNotYetAvailable)
    EVT_UPDATE_UI(ID_SEARCH_THESAURUS, CBRAXView::OnUpdateNotYetAvailable)
wxEND_EVENT_TABLE()

namespace {

constexpr int kNotesIndex = form::FieldIndex(RecordField::Notes);

bool IsBlankLine(const std::string& text) { return text.empty() || text == " "; }

}  // namespace

CBRAXView::CBRAXView(wxWindow* parent, CBRAXDoc* doc) : wxPanel(parent, wxID_ANY), m_doc(doc) {
    m_doc->AttachView(this);
    CreateControls();
}

Roster& CBRAXView::roster() { return m_doc->m_roster; }

wxSize CBRAXView::GetFormSize() const {
    return ConvertDialogToPixels(wxSize(form::kFormSize.w, form::kFormSize.h));
}

// ---------------------------------------------------------------------------
// Controls

void CBRAXView::CreateControls() {
    auto pos = [this](const form::DuRect& r) { return ConvertDialogToPixels(wxPoint(r.x, r.y)); };
    auto size = [this](const form::DuRect& r) { return ConvertDialogToPixels(wxSize(r.w, r.h)); };
    auto label = [&](const char* text, const form::DuRect& r) {
        new wxStaticText(this, wxID_ANY, text, pos(r), wxDefaultSize);
    };

    // Group boxes and labels first: they take no focus, and what follows is
    // created in tab order.
    new wxStaticBox(this, wxID_ANY, txt::kGroupCharacterInfo, pos(form::kGroupInfo), size(form::kGroupInfo));
    new wxStaticBox(this, wxID_ANY, txt::kGroupCharacterList, pos(form::kGroupList), size(form::kGroupList));
    new wxStaticBox(this, wxID_ANY, txt::kGroupSearch, pos(form::kGroupSearch), size(form::kGroupSearch));
    for (const form::FieldSpec& f : form::kFields) label(f.label, f.labelRect);
    m_countLabel = new wxStaticText(this, wxID_ANY, txt::kLabelCount, pos(form::kCountLabel));
    label(txt::kLabelSearchBy, form::kSearchByLabel);

    for (int i = 0; i < form::kFieldCount; ++i) {
        const form::FieldSpec& f = form::kFields[i];
        long style = wxTE_RICH2 | wxTE_NOHIDESEL;
        if (i == kNotesIndex) style |= wxTE_MULTILINE | wxVSCROLL;
        m_fields[i] = new wxTextCtrl(this, f.id, wxEmptyString, pos(f.editRect), size(f.editRect), style);
    }
    wxButton** buttons[] = {&m_editButton, &m_addButton, &m_clearButton, &m_deleteButton, &m_backButton};
    for (size_t i = 0; i < WXSIZEOF(buttons); ++i) {
        const form::ButtonSpec& b = form::kEditButtons[i];
        *buttons[i] = new wxButton(this, b.id, b.label, pos(b.rect), size(b.rect));
    }
    m_resetButton = new wxButton(this, IDC_RESET, txt::kButtonReset, pos(form::kResetButton), size(form::kResetButton));
    m_searchText = new wxTextCtrl(this, IDC_SEARCH_TEXT, wxEmptyString, pos(form::kSearchText),
                                  size(form::kSearchText), wxTE_RICH2);
    // One line high: a scroll bar would not fit, so the arrow keys and the
    // wheel move through the four entries.
    m_searchBy = new wxListBox(this, IDC_SEARCH_BY, pos(form::kSearchByList), size(form::kSearchByList), 0,
                               nullptr, wxLB_SINGLE | wxLB_NO_SB);
    m_searchBy->Bind(wxEVT_MOUSEWHEEL, &CBRAXView::OnSearchByWheel, this);
    m_characterList = new CharacterListBox(this, IDC_CHARACTER_LIST, pos(form::kCharacterList),
                                           size(form::kCharacterList));
    m_count = new wxStaticText(this, IDC_COUNT, "0", pos(form::kCountBox), size(form::kCountBox),
                               wxST_NO_AUTORESIZE);
    SetVirtualSize(GetFormSize());
}

void CBRAXView::ApplyFieldFormat() {
    wxFont font(wxFontInfo(form::kFieldPointSize).FaceName(form::kFieldFace));
    auto format = [&font](wxWindow* w) {
        w->SetBackgroundColour(*wxWHITE);
        w->SetForegroundColour(*wxBLACK);
        w->SetFont(font);
    };
    for (wxTextCtrl* field : m_fields) format(field);
    format(m_searchText);
    m_count->SetFont(wxFont(wxFontInfo(form::kCountPointSize).FaceName(form::kFieldFace)));
    // The count's font is smaller than its label's: line up their baselines.
    const int shift = m_countLabel->GetCharHeight() - m_count->GetCharHeight();
    m_count->Move(m_count->GetPosition().x, m_countLabel->GetPosition().y + std::max(shift, 0));
}

void CBRAXView::SetFieldsEditable(bool editable) {
    for (wxTextCtrl* field : m_fields) field->SetEditable(editable);
}

void CBRAXView::ClearFields() {
    for (int i = 0; i < form::kFieldCount; ++i) ShowField(i, std::string());
}

// Remembers what the field shows, as the control holds it, with its bytes:
// a field the user leaves alone is read back as exactly those bytes.
void CBRAXView::ShowField(int index, const std::string& bytes) {
    wxTextCtrl* field = FieldCtrl(index);
    field->ChangeValue(FieldTextFromRoster(bytes, index == kNotesIndex));
    m_shown[index] = ShownField{field->GetValue(), bytes};
}

void CBRAXView::ShowRecord(const CharacterRecord& record) {
    for (int i = 0; i < form::kFieldCount; ++i) ShowField(i, record.Field(form::kFields[i].field));
}

bool CBRAXView::ReadFields(CharacterRecord& record) {
    for (int i = 0; i < form::kFieldCount; ++i) {
        std::string value;
        if (!EditedFieldToRoster(m_shown[i], FieldCtrl(i)->GetValue(), i == kNotesIndex, value)) {
            TvkrMessageBox(wxString::Format(txt::kUnsupportedCharsFormat, form::kFields[i].label),
                           txt::kUnsupportedCharsCaption, wxOK | wxICON_EXCLAMATION, this);
            FieldCtrl(i)->SetFocus();
            return false;
        }
        record.Field(form::kFields[i].field) = std::move(value);
    }
    if (IsBlankLine(record.GetOriginalStory())) record.SetOriginalStory(txt::kDefaultStory);
    return true;
}

void CBRAXView::SetCount(size_t count) { m_count->SetLabel(wxString::Format("%zu", count)); }

void CBRAXView::SetSearchText(const std::string& text) { m_searchText->ChangeValue(FromCp1252(text)); }

std::string CBRAXView::GetSearchText() const { return SearchTextToRoster(m_searchText->GetValue()); }

// The list is one line high: the chosen entry must also be the one in view.
void CBRAXView::SelectSearchBy(int mode) {
    m_searchBy->SetSelection(mode);
    m_searchBy->SetFirstItem(mode);
}

// The wheel steps through the entries of the one-line list, like its arrow
// keys do.
void CBRAXView::OnSearchByWheel(wxMouseEvent& event) {
    const int step = event.GetWheelRotation() < 0 ? 1 : -1;
    const int next = m_searchBy->GetSelection() + step;
    if (next < 0 || next >= static_cast<int>(m_searchBy->GetCount())) return;
    SelectSearchBy(next);
    OnSearchByChange();
}

void CBRAXView::SetSearchMode(int mode) {
    m_doc->m_searchMode = mode;
    roster().m_displayMode = mode;
}

void CBRAXView::SetTitleLocked(bool locked) {
    m_doc->SetTitle(m_doc->m_fileLabel + (locked ? txt::kFileLocked : txt::kFileUnlocked));
}

void CBRAXView::EnableEditAndDelete() {
    const bool any = roster().RecordCount() > 0;
    m_editButton->Enable(any);
    m_deleteButton->Enable(any);
}

// ---------------------------------------------------------------------------
// List and fields

void CBRAXView::OnInitialUpdate() {
    for (const char* entry : txt::kSearchByEntries) m_searchBy->Append(entry);
    SelectSearchBy(kSearchLastName);

    if (m_doc->m_openedByFramework) {
        m_doc->m_openedByFramework = false;
    } else {
        m_doc->SetTitle(txt::kUntitledTvkr);
        m_doc->m_fileNameBuffer = txt::kUntitledTvkr;
        m_doc->m_hasFile = false;
        m_workFileClaimed = false;
        SetTitleLocked(false);
        m_doc->m_selectedId = 1;
        FillCharacterList();
        ShowSelectedCharacter();
        m_editButton->Disable();
        SetEditButtons(roster().m_locked);
    }
    ShowFileState();
    EnableEditAndDelete();
    m_doc->m_selectedId = 1;
    FillCharacterList();
    ShowSelectedCharacter();

    m_backButton->Hide();
    ApplyFieldFormat();
    m_fields[kNotesIndex]->SetSelection(m_fields[kNotesIndex]->GetLastPosition(),
                                        m_fields[kNotesIndex]->GetLastPosition());
    m_fields[kNotesIndex]->ShowPosition(m_fields[kNotesIndex]->GetLastPosition());
    SetFieldsEditable(false);
}

void CBRAXView::FillCharacterList() {
    m_characterList->Fill(roster().DisplayList());
    if (m_characterList->LineCount() > 0) m_characterList->SetSelection(0);
}

// Each line carries its character's position number, so two characters that
// share a display text each lead to their own record.
void CBRAXView::ShowSelectedCharacter() {
    Roster& r = roster();
    if (r.RecordCount() == 0 || r.DisplayList().empty()) {
        SetCount(0);
        return;
    }
    SetCount(r.DisplayList().size());
    const int sel = m_characterList->GetSelection();
    if (sel == wxNOT_FOUND) return;
    const CharacterListBox::Line& line = m_characterList->GetLine(sel);
    if (IsBlankLine(line.text)) return;
    if (line.number < 1 || static_cast<size_t>(line.number) > r.RecordCount()) return;
    ShowRecord(r.GetRecord(line.number - 1));
    m_doc->m_selectedId = line.number;
}

void CBRAXView::OnCharacterDblClk(wxCommandEvent&) { ShowSelectedCharacter(); }

void CBRAXView::OnCharacterSelChange(wxCommandEvent&) {
    const int sel = m_characterList->GetSelection();
    if (sel != wxNOT_FOUND && !m_characterList->GetLine(sel).text.empty()) ShowSelectedCharacter();
}

void CBRAXView::SetEditButtons(bool locked) {
    m_doc->m_editAllowed = !locked;
    for (wxButton* b : {m_editButton, m_addButton, m_clearButton, m_deleteButton}) b->Show(!locked);
    m_clearButton->Disable();
    if (!locked) roster().m_locked = false;
}

void CBRAXView::OnUpdateNotYetAvailable(wxUpdateUIEvent& event) { event.Enable(false); }
