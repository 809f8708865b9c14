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
constexpr int kStoryIndex = form::FieldIndex(RecordField::OriginalStory);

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
    for (wxTextCtrl* field : m_fields) field->ChangeValue(wxEmptyString);
}

void CBRAXView::ShowRecord(const CharacterRecord& record) {
    for (int i = 0; i < form::kFieldCount; ++i) {
        FieldCtrl(i)->ChangeValue(FieldTextFromRoster(record.Field(form::kFields[i].field), i == kNotesIndex));
    }
}

bool CBRAXView::ReadFields(CharacterRecord& record) {
    for (int i = 0; i < form::kFieldCount; ++i) {
        std::string value;
        if (!FieldTextToRoster(FieldCtrl(i)->GetValue(), i == kNotesIndex, value)) {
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
    SetTitleLocked(roster().m_locked);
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

// ---------------------------------------------------------------------------
// Add, Edit, Clear, Back, Delete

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

// ---------------------------------------------------------------------------
// Search

void CBRAXView::RebuildByDisplayMode() {
    Roster& r = roster();
    switch (r.m_displayMode) {
        case kSearchFirstName: r.BuildFirstLast(); break;
        case kSearchNickName: r.BuildNickLast(); break;
        default: r.BuildLastFirst(); break;
    }
}

void CBRAXView::OnSearchByChange() {
    Roster& r = roster();
    const std::string text = GetSearchText();
    const int mode = m_searchBy->GetSelection() == wxNOT_FOUND ? kSearchLastName : m_searchBy->GetSelection();
    SetSearchMode(mode);
    if (mode != kSearchStory) {
        RebuildByDisplayMode();
        SetSearchText(std::string());
    } else if (text.empty() || text == "n/a") {
        r.BuildLastFirst();
        OnDocumentedStories();
        return;  // the chooser has filled the list, or reset it
    } else {
        r.FilterByStory(text, m_severalStories);
        if (r.DisplayList().empty()) {
            r.BuildLastFirst();
            OnDocumentedStories();
            return;
        }
    }
    FillCharacterList();
    if (m_characterList->LineCount() > 0) ShowSelectedCharacter();
    Refresh();
}

void CBRAXView::OnSearchByDoubleClick(wxCommandEvent&) {
    SetSearchText(std::string());
    OnSearchByChange();
}

void CBRAXView::OnSearchTextChange() {
    if (m_doc->m_searchMode == kSearchStory) {
        OnSearchByChange();
        return;
    }
    const std::string text = GetSearchText();
    if (text.empty()) {
        // An emptied box goes back to every character by last name. Listing
        // them in the current mode first would only be replaced at once.
        OnReset();
    } else {
        roster().SearchByName(text);
        FillCharacterList();
    }
    ShowSelectedCharacter();
    m_characterList->Refresh();
}

void CBRAXView::OnReset() {
    SetSearchMode(kSearchLastName);
    SetSearchText(std::string());
    SelectSearchBy(kSearchLastName);
    roster().BuildLastFirst();
    FillCharacterList();
    if (m_characterList->LineCount() > 0) ShowSelectedCharacter();
    Refresh();
}

void CBRAXView::OnDocumentedStories() {
    documentedStories chooser;
    chooser.m_storyNames = roster().CollectStories();
    if (chooser.ShowModal() != wxID_OK) {
        OnReset();
        return;
    }
    m_severalStories = chooser.m_multiple;
    SelectSearchBy(kSearchStory);
    SetSearchText(chooser.m_chosen);
    OnSearchByChange();
}

// ---------------------------------------------------------------------------
// Writing

// Writes the roster to its file. A failed write is told to the user and
// nothing in memory changes; the next Save retries it.
bool CBRAXView::WriteRoster() {
    KeepEarlierWorkFile();
    if (roster().Save() == SaveResult::Ok) {
        m_doc->m_saveArmed = false;
        return true;
    }
    m_doc->m_saveArmed = true;
    TvkrMessageBox(txt::kSaveFailed, txt::kSaveCaption, wxOK | wxICON_ERROR, this);
    return false;
}

// An untitled roster lives in the working file, which an earlier run (or the
// roster open before New) may have left full of characters. Before this
// roster first writes it, that file is kept as "save.tvkr.bak".
void CBRAXView::KeepEarlierWorkFile() {
    if (m_workFileClaimed || m_doc->m_hasFile) return;
    const std::string& path = roster().GetFilePath();
    if (path != m_doc->DefaultWorkFile()) return;
    m_workFileClaimed = true;
    const wxString file = FromFsPath(path);
    if (wxFileExists(file)) wxRenameFile(file, file + txt::kBackupSuffix, true);
}

// The Save command's logic. After Add and Edit the commit has just written
// the file (and told the user if that failed), so only an untitled roster is
// asked for a name; the Save command itself writes a named file every time,
// which also retries a write that failed before.
void CBRAXView::RunSaveCommand(bool explicitSave) {
    if (m_doc->m_masterFile) return;
    if (!m_doc->m_hasFile) {
        OnFileSaveAs();
    } else if (explicitSave) {
        WriteRoster();
    }
}

// ---------------------------------------------------------------------------
// File commands

void CBRAXView::OnFileNew() {
    LeaveEditing();
    Roster& r = roster();
    m_editButton->Disable();
    r.ClearRecords();
    r.BuildLastFirst();
    FillCharacterList();
    ShowSelectedCharacter();
    m_doc->m_hasFile = false;
    m_doc->m_masterFile = false;
    m_doc->SetTitle(txt::kUntitledTvkr);
    m_doc->m_fileNameBuffer = txt::kUntitledTvkr;
    ClearFields();
    SetEditButtons(false);
    r.m_locked = false;
    r.m_savePassword = "Marel";
    m_doc->m_editAllowed = true;
    m_editButton->Disable();
    m_deleteButton->Disable();
    // A new roster must never write over the file that was open before: it
    // goes to the default working file until Save As names it.
    r.SetFilePath(m_doc->DefaultWorkFile());
    m_doc->m_saveArmed = false;
    m_workFileClaimed = false;
}

// Runs the open or save dialog on the shared file name; false on Cancel.
bool CBRAXView::ChooseFile(bool save, wxString& name, wxString& path) {
    wxFileName proposed(save ? m_doc->m_fileNameBuffer : wxString());
    const long style = save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    wxFileDialog dialog(this, save ? txt::kSaveAsDialogTitle : txt::kOpenDialogTitle, proposed.GetPath(),
                        proposed.GetFullName(), txt::kRosterFileFilter, style);
    dialog.SetFilterIndex(0);
    if (dialog.ShowModal() != wxID_OK) return false;
    // GTK answers GetPath() only for a dialog that was really shown; the
    // folder and the name are always there.
    wxFileName chosen(dialog.GetPath().empty() ? dialog.GetFilename() : dialog.GetPath());
    if (chosen.IsRelative()) chosen.MakeAbsolute(dialog.GetDirectory());
    if (save && !chosen.HasExt()) chosen.SetExt(txt::kRosterDefaultExt);
    name = chosen.GetFullName();
    path = chosen.GetFullPath();
    return true;
}

void CBRAXView::OnFileOpen() {
    LeaveEditing();
    m_doc->m_fileNameBuffer.clear();
    wxString name, path;
    if (!ChooseFile(false, name, path)) return;
    ClearFields();
    OpenRosterFile(name, path);
    EnableEditAndDelete();
}

bool CBRAXView::OpenRosterFile(const wxString& name, const wxString& path) {
    LeaveEditing();
    Roster& r = roster();
    // Keep the open roster until the new file has been read: a file that
    // cannot be read must not leave the form pointing at it.
    Roster previous = r;
    const wxString previousTitle = m_doc->GetTitle();
    m_doc->SetTitle(name);
    r.SetFilePath(ToFsPath(path));
    r.ClearRecords();
    if (r.Load() != LoadResult::Ok) {
        r = std::move(previous);
        m_doc->SetTitle(previousTitle);
        TvkrMessageBox(txt::kLoadFailed, txt::kLoadCaption, wxOK, this);
        return false;
    }
    r.BuildLastFirst();
    FillCharacterList();
    ShowSelectedCharacter();

    const bool masterName = name.length() >= 4 && name.Right(4) == "qmnp";
    m_doc->m_masterFile = masterName;
    if (masterName) r.m_locked = true;
    m_doc->m_fileLabel = name;
    m_doc->m_hasFile = true;
    m_doc->m_saveArmed = false;
    m_doc->m_fileNameBuffer = path;
    m_editButton->Enable();
    for (const CharacterRecord& record : r.Records()) {
        const std::string fullName =
            record.GetFirstName() + " " + record.GetMiddleName() + " " + record.GetLastName();
        if (fullName == "Orlan Wyeth Tarrow" && record.GetOriginalStory() == "Memories") {
            m_doc->m_masterFile = true;
            r.m_locked = true;
            break;
        }
    }
    SetEditButtons(r.m_locked);
    SetTitleLocked(r.m_locked);
    AddRecentFile(path);
    return true;
}

void CBRAXView::OnFileSave() {
    LeaveEditing();
    RunSaveCommand(true);
}

void CBRAXView::OnFileSaveAs() {
    if (m_doc->m_masterFile) return;
    wxString name, path;
    if (!ChooseFile(true, name, path)) return;
    Roster& r = roster();
    const std::string previousPath = r.GetFilePath();
    const std::string previousCode = r.m_accessCode;
    const wxString previousTitle = m_doc->GetTitle();
    m_doc->SetTitle(name);
    r.SetFilePath(ToFsPath(path));
    if (!WriteRoster()) {
        r.SetFilePath(previousPath);
        r.m_accessCode = previousCode;
        m_doc->SetTitle(previousTitle);
        return;
    }
    m_doc->m_hasFile = true;
    m_doc->m_saveArmed = false;
    m_doc->m_fileNameBuffer = path;
    AddRecentFile(path);
}

// ---------------------------------------------------------------------------
// File lock

void CBRAXView::OnLockFile() {
    LeaveEditing();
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
    if (!WriteRoster()) {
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
    LeaveEditing();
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
    if (!WriteRoster()) {
        r.m_savePassword = previousPassword;
        r.m_locked = true;
        return;
    }
    SetEditButtons(false);
    EnableEditAndDelete();
    SetTitleLocked(false);
}

void CBRAXView::OnUpdateLockFile(wxUpdateUIEvent& event) { event.Enable(!roster().m_locked); }

void CBRAXView::OnUpdateUnlockFile(wxUpdateUIEvent& event) { event.Enable(roster().m_locked); }

void CBRAXView::OnUpdateNotYetAvailable(wxUpdateUIEvent& event) { event.Enable(false); }
