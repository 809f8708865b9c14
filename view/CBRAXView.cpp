#include "CBRAXView.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "CharacterListBox.h"
#include "StepArrows.h"
#include "FieldText.h"
#include "FormHost.h"
#include "FormLayout.h"
#include "Roster.h"
#include "Texts.h"
#include "dialogs/CTovikLockPack.h"
#include "dialogs/documentedStories.h"
#include "platform/Accessible.h"
#include "platform/Clipboard.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/TextMargins.h"
#include "resource.h"

wxBEGIN_EVENT_TABLE(CBRAXView, wxPanel)
    EVT_BUTTON(IDC_EDIT_BUTTON, CBRAXView::OnEditButton)
    EVT_BUTTON(IDC_ADD_BUTTON, CBRAXView::OnAddButton)
    EVT_BUTTON(IDC_CLEAR_BUTTON, CBRAXView::OnClearButton)
    EVT_BUTTON(IDC_DELETE_BUTTON, CBRAXView::OnDeleteButton)
    EVT_BUTTON(IDC_BACK_BUTTON, CBRAXView::OnBackButton)
    EVT_CHAR_HOOK(CBRAXView::OnEscapeKey)
    EVT_LISTBOX_DCLICK(IDC_CHARACTER_LIST, CBRAXView::OnCharacterDblClk)
    EVT_LISTBOX(IDC_CHARACTER_LIST, CBRAXView::OnCharacterSelChange)
    EVT_LISTBOX(IDC_SEARCH_BY, CBRAXView::OnSearchByChange)
    EVT_LISTBOX_DCLICK(IDC_SEARCH_BY, CBRAXView::OnSearchByDoubleClick)
    EVT_TEXT(IDC_SEARCH_TEXT, CBRAXView::OnSearchTextChange)
    EVT_BUTTON(IDC_RESET, CBRAXView::OnReset)
    EVT_MENU(ID_DOCUMENTED_STORIES, CBRAXView::OnDocumentedStories)
    EVT_MENU(ID_FIND_NEXT, CBRAXView::OnFindNext)
    EVT_MENU(ID_FIND_PREVIOUS, CBRAXView::OnFindPrevious)
    EVT_UPDATE_UI(ID_FIND_NEXT, CBRAXView::OnUpdateFind)
    EVT_UPDATE_UI(ID_FIND_PREVIOUS, CBRAXView::OnUpdateFind)
    EVT_MENU(ID_FILE_NEW, CBRAXView::OnFileNew)
    EVT_MENU(ID_FILE_OPEN, CBRAXView::OnFileOpen)
    EVT_MENU(ID_FILE_SAVE, CBRAXView::OnFileSave)
    EVT_MENU(ID_FILE_SAVE_AS, CBRAXView::OnFileSaveAs)
    EVT_MENU(ID_LOCK_FILE, CBRAXView::OnLockFile)
    EVT_MENU(ID_UNLOCK_FILE, CBRAXView::OnUnlockFile)
    EVT_MENU(ID_FILE_OPEN_BACKUP, CBRAXView::OnOpenBackup)
    EVT_MENU_RANGE(ID_SEARCH_DICTIONARY, ID_SEARCH_GOOGLE, CBRAXView::OnWebSearch)
    EVT_MENU(ID_SEARCH_THESAURUS, CBRAXView::OnWebSearch)
    EVT_MENU(ID_CHECK_UPDATES, CBRAXView::OnCheckUpdates)
    EVT_UPDATE_UI(ID_LOCK_FILE, CBRAXView::OnUpdateLockFile)
    EVT_UPDATE_UI(ID_FILE_SAVE, CBRAXView::OnUpdateSave)
    EVT_UPDATE_UI(ID_FILE_SAVE_AS, CBRAXView::OnUpdateSave)
    EVT_UPDATE_UI(ID_UNLOCK_FILE, CBRAXView::OnUpdateUnlockFile)
    EVT_MENU(ID_FILE_EXPORT, CBRAXView::OnFileExport)
    EVT_MENU(ID_TEXT_DUMP, CBRAXView::OnTextDump)
    EVT_MENU(ID_FILE_IMPORT, CBRAXView::OnFileImport)
    EVT_UPDATE_UI(ID_FILE_IMPORT, CBRAXView::OnUpdateImport)
    EVT_MENU(ID_FILE_PRINT_PREVIEW, CBRAXView::OnPrintPreview)
    EVT_MENU(ID_FILE_PRINT, CBRAXView::OnPrint)
    EVT_MENU(ID_FILE_PAGE_SETUP, CBRAXView::OnPageSetup)
    EVT_UPDATE_UI(ID_FILE_PRINT_PREVIEW, CBRAXView::OnUpdatePrint)
    EVT_UPDATE_UI(ID_FILE_PRINT, CBRAXView::OnUpdatePrint)
    EVT_MENU(ID_EDIT_UNDO, CBRAXView::OnEditCommand)
    EVT_MENU(ID_EDIT_REDO, CBRAXView::OnEditCommand)
    EVT_MENU(ID_EDIT_CUT, CBRAXView::OnEditCommand)
    EVT_MENU(ID_EDIT_COPY, CBRAXView::OnEditCommand)
    EVT_MENU(ID_EDIT_PASTE, CBRAXView::OnEditCommand)
    EVT_UPDATE_UI(ID_EDIT_UNDO, CBRAXView::OnUpdateEditCommand)
    EVT_UPDATE_UI(ID_EDIT_REDO, CBRAXView::OnUpdateEditCommand)
    EVT_UPDATE_UI(ID_EDIT_CUT, CBRAXView::OnUpdateEditCommand)
    EVT_UPDATE_UI(ID_EDIT_COPY, CBRAXView::OnUpdateEditCommand)
    EVT_UPDATE_UI(ID_EDIT_PASTE, CBRAXView::OnUpdateEditCommand)
    EVT_CONTEXT_MENU(CBRAXView::OnContextMenu)
    EVT_MENU(ID_EDIT_CHECK_SPELLING, CBRAXView::OnCheckSpelling)
    EVT_UPDATE_UI(ID_EDIT_CHECK_SPELLING, CBRAXView::OnUpdateCheckSpelling)
    EVT_MENU(ID_AUTHOR_EDIT_MODE, CBRAXView::OnAuthorEditMode)
    EVT_MENU(ID_AUTHOR_ID_SETUP, CBRAXView::OnAuthorIdSetup)
    EVT_MENU(ID_MEMBER_ID_LIST, CBRAXView::OnMemberIdList)
    EVT_MENU(ID_ZIP_CLAN_FILE, CBRAXView::OnInertCommand)
    EVT_MENU(ID_EDIT_CHARACTER_ID, CBRAXView::OnInertCommand)
    EVT_MENU(ID_INTEGRATION, CBRAXView::OnInertCommand)
    EVT_MENU(ID_QMN_WIKI, CBRAXView::OnInertCommand)
    EVT_MENU(ID_STORY_DESCRIPTIONS, CBRAXView::OnInertCommand)
    EVT_MENU(ID_HELP_CONTENTS, CBRAXView::OnHelp)
wxEND_EVENT_TABLE()

namespace {

constexpr int kNotesIndex = form::FieldIndex(RecordField::Notes);

bool IsBlankLine(const std::string& text) { return text.empty() || text == " "; }

// Characters that show nothing on their own: spaces, marks that join the
// character before them, marks of direction and joining, selectors, tags.
bool ShowsNothingAlone(wxUniChar c) {
    static constexpr std::pair<wxUint32, wxUint32> kRanges[] = {
        {0x0300, 0x036F}, {0x1680, 0x1680}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x2000, 0x200F},
        {0x2028, 0x202F}, {0x205F, 0x206F}, {0x20D0, 0x20FF}, {0x3000, 0x3000}, {0xFE00, 0xFE0F},
        {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0xE0000, 0xE0FFF}};
    const wxUint32 u = c.GetValue();
    return std::any_of(std::begin(kRanges), std::end(kRanges),
                       [u](const auto& r) { return u >= r.first && u <= r.second; });
}

// The characters of `text` that a roster file cannot store, each once, in
// the order typed: quoted, or by code where they would show nothing.
wxString UnstorableCharacters(const wxString& text) {
    wxString seen, list;
    std::string ignored;
    for (wxUniChar c : text) {
        if (seen.Find(c) != wxNOT_FOUND || ToCp1252(wxString(c), ignored)) continue;
        seen += c;
        if (!list.empty()) list += ", ";
        list += ShowsNothingAlone(c) ? wxString::Format("U+%04X", c.GetValue()) : "\"" + wxString(c) + "\"";
    }
    return list;
}

}  // namespace

CBRAXView::CBRAXView(wxWindow* parent, FormModel* model, FormHost* host)
    : wxPanel(parent, wxID_ANY), m_model(model), m_host(host) {
    CreateControls();
    AttachFieldHistories();
    AttachSpelling();
    WatchWrites();
}

CBRAXView::~CBRAXView() {
    SetClipboardWatcher({});
    DetachSpelling();
}

Roster& CBRAXView::roster() { return m_model->GetRoster(); }

wxSize CBRAXView::GetFormSize() const {
    return ConvertDialogToPixels(wxSize(form::kFormSize.w, form::kFormSize.h));
}

// ---------------------------------------------------------------------------
// Controls

void CBRAXView::CreateControls() {
    // A label takes its natural size at the template's place.
    auto label = [&](const char* text, const form::DuRect& r, Anchor anchor) {
        wxWindow* w = Place(new wxStaticText(this, wxID_ANY, text), r, anchor);
        m_placed.back().rect.SetSize(w->GetBestSize());
        return w;
    };

    // Group boxes and labels first: they take no focus, and what follows is
    // created in tab order.
    Place(new wxStaticBox(this, wxID_ANY, txt::kGroupCharacterInfo), form::kGroupInfo, Anchor::InfoGroup);
    Place(new wxStaticBox(this, wxID_ANY, txt::kGroupCharacterList), form::kGroupList, Anchor::ListGroup);
    Place(new wxStaticBox(this, wxID_ANY, txt::kGroupSearch), form::kGroupSearch, Anchor::SearchGroup);
    for (const form::FieldSpec& f : form::kFields) label(f.label, f.labelRect, Anchor::Fixed);
    m_countLabel = static_cast<wxStaticText*>(label(txt::kLabelCount, form::kCountLabel, Anchor::InfoBottom));
    label(txt::kLabelSearchBy, form::kSearchByLabel, Anchor::Search);

    for (int i = 0; i < form::kFieldCount; ++i) {
        const form::FieldSpec& f = form::kFields[i];
        long style = wxTE_RICH2 | wxTE_NOHIDESEL;
        if (i == kNotesIndex) style |= wxTE_MULTILINE | wxVSCROLL;
        m_fields[i] = new wxTextCtrl(this, f.id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style);
        m_fields[i]->Bind(wxEVT_KEY_DOWN, &CBRAXView::OnReadOnlyFieldKey, this);
        SetAccessibleName(m_fields[i], f.label);
        Place(m_fields[i], f.editRect, i == kNotesIndex ? Anchor::Notes : Anchor::Fixed);
    }
    wxButton** buttons[] = {&m_editButton, &m_addButton, &m_clearButton, &m_deleteButton, &m_backButton};
    for (size_t i = 0; i < WXSIZEOF(buttons); ++i) {
        const form::ButtonSpec& b = form::kEditButtons[i];
        *buttons[i] = new wxButton(this, b.id, b.label);
        Place(*buttons[i], b.rect, Anchor::InfoBottom);
    }
    m_resetButton = new wxButton(this, IDC_RESET, txt::kButtonReset);
    Place(m_resetButton, form::kResetButton, Anchor::Search);
    m_searchText = new wxTextCtrl(this, IDC_SEARCH_TEXT, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_RICH2);
    Place(m_searchText, form::kSearchText, Anchor::Search);
    // One line high, with arrows beside it that show there are more entries;
    // they, the arrow keys and the wheel step through the four.
    m_searchBy = new wxListBox(this, IDC_SEARCH_BY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                               wxLB_SINGLE | wxLB_NO_SB);
    m_searchBy->Bind(wxEVT_MOUSEWHEEL, &CBRAXView::OnSearchByWheel, this);
    Place(m_searchBy, form::kSearchByList, Anchor::Search);
    m_searchByArrows = new StepArrows(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      [this](int step) { StepSearchBy(step); });
    Place(m_searchByArrows, form::kSearchByList, Anchor::Search);
    m_characterList = new CharacterListBox(this, IDC_CHARACTER_LIST, wxDefaultPosition, wxDefaultSize);
    m_characterList->Bind(wxEVT_KEY_DOWN, &CBRAXView::OnCharacterListKey, this);
    Place(m_characterList, form::kCharacterList, Anchor::List);
    // Screen readers would otherwise guess the names from creation order.
    SetAccessibleName(m_characterList, txt::kGroupCharacterList);
    SetAccessibleName(m_searchText, txt::kGroupSearch);
    SetAccessibleName(m_searchBy, txt::kLabelSearchBy);
    // Tab goes as the eye reads: the list at the top right, then the search
    // box, Reset beside it and Search By below.
    m_characterList->MoveAfterInTabOrder(m_backButton);
    m_resetButton->MoveAfterInTabOrder(m_searchText);
    m_count = new wxStaticText(this, IDC_COUNT, "0", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    Place(m_count, form::kCountBox, Anchor::InfoBottom);
    PlaceControls();
    Bind(wxEVT_SIZE, &CBRAXView::OnFormSize, this);
    // The read-only look is made of the theme's colours: a new theme gets it anew.
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        event.Skip();
        CallAfter([this] { ShowState(); });
    });
}

// The fields keep the template's font family and its sizes relative to the
// dialog font (8.75 and 9 points beside 8), so they follow the desktop's font
// size and scaling. Their colours are the theme's, dark ones included.
void CBRAXView::ApplyFieldFormat() {
    const double scale = GetFont().GetFractionalPointSize() / form::kDialogPointSize;
    const wxFont font(wxFontInfo(form::kFieldPointSize * scale).FaceName(form::kFieldFace));
    for (wxTextCtrl* field : m_fields) field->SetFont(font);
    m_searchText->SetFont(font);
    // Notes would otherwise start right at its border.
    SetMultiLineMargins(m_fields[kNotesIndex], FromDIP(3));
    m_count->SetFont(wxFont(wxFontInfo(form::kCountPointSize * scale).FaceName(form::kFieldFace)));
    // The count's font differs from its label's: line up their baselines.
    const auto baseline = [](wxWindow* w) {
        int height = 0, descent = 0;
        w->GetTextExtent("0", nullptr, &height, &descent);
        return height - descent;
    };
    const auto placed = [this](wxWindow* w) {
        return std::find_if(m_placed.begin(), m_placed.end(), [w](const Placed& p) { return p.window == w; });
    };
    placed(m_count)->rect.y = placed(m_countLabel)->rect.y + baseline(m_countLabel) - baseline(m_count);
    FitCount();  // the new font may be wider
    PlaceControls();
}

void CBRAXView::ClearFields() {
    for (int i = 0; i < form::kFieldCount; ++i) ShowField(i, std::string());
}

// Remembers what the field shows, as the control holds it, with its bytes:
// a field the user leaves alone is read back as exactly those bytes.
void CBRAXView::ShowField(int index, const std::string& bytes) {
    wxTextCtrl* field = FieldCtrl(index);
    // Setting a control's text lays it out and repaints it: only when it
    // differs (every keystroke of a search shows a character).
    const wxString text = FieldTextFromRoster(bytes, index == kNotesIndex);
    if (field->GetValue() != text) field->ChangeValue(text);
    m_shown[index] = ShownField{field->GetValue(), bytes};
    // Undo must never bring back another character's text.
    ResetHistory(field);
}

void CBRAXView::ShowRecord(const CharacterRecord& record) {
    for (int i = 0; i < form::kFieldCount; ++i) ShowField(i, record.Field(form::kFields[i].field));
}

bool CBRAXView::ReadEntry(CharacterRecord& record) {
    for (int i = 0; i < form::kFieldCount; ++i) {
        std::string value;
        if (!EditedFieldToRoster(m_shown[i], FieldCtrl(i)->GetValue(), i == kNotesIndex, value)) {
            TvkrMessageBox(wxString::Format(txt::kUnsupportedCharsFormat, form::kFields[i].label.As<wxString>(),
                                            UnstorableCharacters(FieldCtrl(i)->GetValue())),
                           txt::kUnsupportedCharsCaption, wxOK | wxICON_EXCLAMATION, this);
            FieldCtrl(i)->SetFocus();
            return false;
        }
        record.Field(form::kFields[i].field) = std::move(value);
    }
    if (IsBlankLine(record.GetOriginalStory())) record.SetOriginalStory(txt::kDefaultStory);
    return true;
}

void CBRAXView::SetCount(size_t count) {
    const wxString text = wxString::Format("%zu", count);
    if (m_count->GetLabel() == text) return;
    m_count->SetLabel(text);
    FitCount();
}

// The count keeps the template's box while the number fits it; a longer
// number widens it up to the group's edge, and then moves it and its label
// to the left.
void CBRAXView::FitCount() {
    const auto placed = [this](wxWindow* w) {
        return std::find_if(m_placed.begin(), m_placed.end(), [w](const Placed& p) { return p.window == w; });
    };
    const auto count = placed(m_count);
    const auto label = placed(m_countLabel);
    const int x = ConvertDialogToPixels(wxPoint(form::kCountBox.x, 0)).x;
    const int right = ConvertDialogToPixels(wxPoint(form::kGroupInfo.x + form::kGroupInfo.w - 2, 0)).x;
    const int width = std::max(ConvertDialogToPixels(wxSize(form::kCountBox.w, 0)).x,
                               m_count->GetTextExtent(m_count->GetLabel()).x);
    const int shift = std::max(0, x + width - right);
    if (count->rect.x == x - shift && count->rect.width == width) return;
    count->rect.x = x - shift;
    count->rect.width = width;
    label->rect.x = ConvertDialogToPixels(wxPoint(form::kCountLabel.x, 0)).x - shift;
    PlaceControls();
}

void CBRAXView::SetSearchText(const std::string& text) {
    m_searchText->ChangeValue(FromCp1252(text));
    ResetHistory(m_searchText);
}

std::string CBRAXView::GetSearchText() const { return SearchTextToRoster(m_searchText->GetValue()); }

// The list is one line high: the chosen entry must also be the one in view.
void CBRAXView::SelectSearchBy(int mode) {
    m_searchBy->SetSelection(mode);
    m_searchBy->SetFirstItem(mode);
    m_searchByArrows->SetCanStep(mode > 0, mode + 1 < static_cast<int>(m_searchBy->GetCount()));
}

// The wheel steps through the entries of the one-line list, like its arrows
// and arrow keys do.
void CBRAXView::OnSearchByWheel(wxMouseEvent& event) { StepSearchBy(event.GetWheelRotation() < 0 ? 1 : -1); }

void CBRAXView::StepSearchBy(int step) {
    const int next = m_searchBy->GetSelection() + step;
    if (next < 0 || next >= static_cast<int>(m_searchBy->GetCount())) return;
    SelectSearchBy(next);
    OnSearchByChange();
}

void CBRAXView::OnSearchByChange(wxCommandEvent&) {
    SelectSearchBy(m_searchBy->GetSelection() == wxNOT_FOUND ? kSearchLastName : m_searchBy->GetSelection());
    OnSearchByChange();
}

// The one place that enables, shows or hides the form's controls, and
// names the two buttons that read "Save" while a character is typed.
void CBRAXView::ShowState() {
    const FormState state = m_model->State();
    const auto label = [](wxButton* button, const char* text) {
        if (button->GetLabel() != text) button->SetLabel(text);
    };
    label(m_addButton, state.adding ? txt::kButtonSave : txt::kButtonAdd);
    label(m_editButton, state.editing ? txt::kButtonSave : txt::kButtonEdit);
    for (wxButton* b : {m_editButton, m_addButton, m_clearButton, m_deleteButton}) b->Show(state.entryButtonsShown);
    m_editButton->Enable(state.editEnabled);
    m_addButton->Enable(state.addEnabled);
    m_clearButton->Enable(state.clearEnabled);
    m_deleteButton->Enable(state.deleteEnabled);
    m_backButton->Show(state.backShown);
    ShowFieldsEditable(state.fieldsEditable);
    // While a character is being typed, the list and the search stay put: a
    // click there would show another character over the typed text.
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_characterList, m_searchText, m_searchBy, m_searchByArrows,
                                                        m_resetButton})
        w->Enable(state.browsingEnabled);
    if (state.entryButtonsShown) NoteGuest(false);
}

// Fields that take no typing lie on the window's own background, as text that
// cannot be changed does, in the theme's text colour: still readable, and
// their text can be selected and copied. Typing fields are the theme's.
void CBRAXView::ShowFieldsEditable(bool editable) {
    const wxColour readOnly = GetBackgroundColour();
    for (wxTextCtrl* field : m_fields) {
        if (field->IsEditable() != editable) field->SetEditable(editable);
        if (editable && field->UseBgCol()) {
            field->SetBackgroundColour(wxNullColour);
            field->Refresh();
        } else if (!editable && (!field->UseBgCol() || field->GetBackgroundColour() != readOnly)) {
            field->SetBackgroundColour(readOnly);
            field->Refresh();
        }
    }
}

// A field that does not take typing says why in the status bar, where the
// Edit and Add buttons can be pressed. The key still goes on: it may select,
// copy or move the caret.
void CBRAXView::OnReadOnlyFieldKey(wxKeyEvent& event) {
    event.Skip();
    const auto* field = wxDynamicCast(event.GetEventObject(), wxTextCtrl);
    if (!m_host || !field || field->IsEditable()) return;
    const FormState state = m_model->State();
    if (!state.entryButtonsShown || !(state.editEnabled || state.addEnabled)) return;
    if ((event.GetModifiers() & ~wxMOD_SHIFT) != 0) return;  // a shortcut, not typing
    const int key = event.GetKeyCode();
    const bool erases = key == WXK_BACK || key == WXK_DELETE;
    const bool newLine = field->IsMultiLine() && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER);
    const wxChar typed = event.GetUnicodeKey();
    if (erases || newLine || (typed != WXK_NONE && typed >= WXK_SPACE && typed != WXK_DELETE))
        m_host->ShowStatus(txt::kStatusViewingHint);
}

// ---------------------------------------------------------------------------
// List and fields

void CBRAXView::OnInitialUpdate() {
    for (const char* entry : txt::kSearchByEntries) m_searchBy->Append(entry);
    SelectSearchBy(kSearchLastName);

    if (!m_model->TakeOpenedByFramework()) {
        m_model->StartUntitled();
        FillCharacterList();
        ShowSelectedCharacter();
    }
    m_model->ShowFileState();
    m_model->SelectId(1);
    FillCharacterList();
    ShowSelectedCharacter();

    ApplyFieldFormat();
    m_fields[kNotesIndex]->SetSelection(m_fields[kNotesIndex]->GetLastPosition(),
                                        m_fields[kNotesIndex]->GetLastPosition());
    m_fields[kNotesIndex]->ShowPosition(m_fields[kNotesIndex]->GetLastPosition());
    ShowState();
}

void CBRAXView::FillCharacterList() {
    m_characterList->Fill(roster());
    if (m_characterList->LineCount() > 0) m_characterList->SetSelection(0);
}

// Each line carries its character's position number, so two characters that
// share a display text each lead to their own record.
void CBRAXView::ShowSelectedCharacter() {
    Roster& r = roster();
    // The count alone: a search's entries are not made for a keystroke.
    if (r.RecordCount() == 0 || r.ListedCount() == 0) {
        SetCount(0);
        return;
    }
    SetCount(r.ListedCount());
    const int sel = m_characterList->GetSelection();
    if (sel == wxNOT_FOUND) return;
    const CharacterListBox::Line& line = m_characterList->GetLine(sel);
    if (IsBlankLine(line.text)) return;
    if (line.number < 1 || static_cast<size_t>(line.number) > r.RecordCount()) return;
    ShowRecord(r.GetRecord(line.number - 1));
    m_model->SelectId(line.number);
    ShowFirstMatch();
}

void CBRAXView::OnCharacterDblClk(wxCommandEvent&) { ShowSelectedCharacter(); }

// Selects the line of the character with position number `number`, shows it
// and scrolls it into view.
void CBRAXView::SelectCharacter(int32_t number) {
    const int line = m_characterList->FindNumber(number);
    if (line == wxNOT_FOUND) return;
    m_characterList->SetSelection(line);
    if (!m_characterList->IsVisible(line)) m_characterList->ScrollToRow(line);
    ShowSelectedCharacter();
}

// Delete and Enter in the list do what the Delete and Edit buttons do, where
// those buttons can be pressed.
void CBRAXView::OnCharacterListKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const bool plain = !event.HasAnyModifiers();
    const auto pressable = [](wxButton* b) { return b->IsShown() && b->IsEnabled(); };
    if (plain && key == WXK_DELETE && pressable(m_deleteButton)) {
        OnDeleteButton();
    } else if (plain && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !m_model->Editing() &&
               pressable(m_editButton)) {
        OnEditButton();
    } else {
        event.Skip();
    }
}

void CBRAXView::OnCharacterSelChange(wxCommandEvent&) {
    const int sel = m_characterList->GetSelection();
    if (sel != wxNOT_FOUND && !m_characterList->GetLine(sel).text.empty()) ShowSelectedCharacter();
}

