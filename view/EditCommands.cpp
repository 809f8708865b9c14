// The Edit menu and the form's context menu: Undo, Redo, Cut, Copy and Paste
// on the field that has the keyboard focus, with a history of its own for
// each field and the search box.
#include "CBRAXView.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include <wx/arrstr.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "Texts.h"
#include "platform/Clipboard.h"
#include "resource.h"

namespace {

constexpr size_t kSearchHistory = 14;  // after the fourteen fields

CBRAXView::PopupChooser& Chooser() {
    static CBRAXView::PopupChooser chooser;
    return chooser;
}

// Menu 132.
wxMenu* MakeContextMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_EDIT_UNDO, txt::kItemUndo);
    menu->Append(ID_EDIT_REDO, txt::kItemRedo);
    menu->AppendSeparator();
    menu->Append(ID_EDIT_CUT, txt::kItemCut);
    menu->Append(ID_EDIT_COPY, txt::kItemCopy);
    menu->Append(ID_EDIT_PASTE, txt::kItemPaste);
    return menu;
}

// Every line of `text`, joined by a blank: a one-line field cannot hold a
// line break, and the roster would drop it unseen. Empty lines add nothing.
wxString JoinedLines(wxString text) {
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    wxString joined;
    for (const wxString& line : wxSplit(text, '\n', '\0')) {
        if (line.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += line;
    }
    return joined;
}

bool HasLineBreak(const wxString& text) { return text.find_first_of("\r\n") != wxString::npos; }

// Notes take every line of pasted text, with the bare line breaks their text
// has; a one-line field takes the lines joined.
wxString ForField(const wxTextCtrl& field, wxString text) {
    if (!field.IsMultiLine()) return JoinedLines(text);
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    return text;
}

// A drop or a middle-click paste puts text in without asking: line breaks
// it brought into a one-line field are joined as a paste joins them.
void JoinLinesOf(wxTextCtrl& field) {
    if (field.IsMultiLine()) return;
    const wxString text = field.GetValue();
    if (!HasLineBreak(text)) return;
    const long caret = JoinedLines(text.Left(field.GetInsertionPoint())).length();
    field.ChangeValue(JoinedLines(text));
    field.SetInsertionPoint(std::min(caret, field.GetLastPosition()));
}

}  // namespace

CBRAXView::PopupChooser CBRAXView::SetPopupChooser(PopupChooser chooser) {
    return std::exchange(Chooser(), std::move(chooser));
}

// Each change the user makes goes into the field's history. The program's
// own text (ShowField, SetSearchText) resets the history instead.
void CBRAXView::AttachFieldHistories() {
    for (size_t i = 0; i < WXSIZEOF(m_history); ++i) {
        wxTextCtrl* field = i == kSearchHistory ? m_searchText : m_fields[i];
        m_history[i].Reset(field->GetValue());
        field->Bind(wxEVT_TEXT, [this, field, i](wxCommandEvent& event) {
            JoinLinesOf(*field);
            if (!m_applyingHistory) m_history[i].Record(field->GetValue());
            event.Skip();
        });
        // The control's own paste (its key bindings and menu) pastes as
        // Edit > Paste does.
        field->Bind(wxEVT_TEXT_PASTE, [this, field](wxClipboardTextEvent&) { PasteInto(field); });
    }
    // Whether Paste can act depends on another program's clipboard: asked
    // when the window comes to the front and when a menu opens; the menus
    // follow the answer.
    SetClipboardWatcher([this] {
        if (auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame)) frame->UpdateWindowUI();
    });
    wxWindow* top = wxGetTopLevelParent(this);
    top->Bind(wxEVT_ACTIVATE, [](wxActivateEvent& event) {
        if (event.GetActive()) RefreshClipboardState();
        event.Skip();
    });
    top->Bind(wxEVT_MENU_OPEN, [](wxMenuEvent& event) {
        RefreshClipboardState();
        event.Skip();
    });
    RefreshClipboardState();
}

void CBRAXView::ResetHistory(wxTextCtrl* field) {
    FieldHistory* history = HistoryOf(field);
    if (!history) return;
    // An Undo in the search box searches again, and a search that ends with
    // an empty box resets it: that text is the Undo's own.
    if (m_applyingHistory && field->GetValue() == history->Text()) return;
    history->Reset(field->GetValue());
}

// The form's text control that has the keyboard focus, if any.
wxTextCtrl* CBRAXView::FocusedText() const {
    wxWindow* focus = FindFocus();
    if (!focus || focus->GetParent() != this) return nullptr;
    return wxDynamicCast(focus, wxTextCtrl);
}

FieldHistory* CBRAXView::HistoryOf(const wxTextCtrl* field) {
    if (field == m_searchText) return &m_history[kSearchHistory];
    for (size_t i = 0; i < WXSIZEOF(m_fields); ++i)
        if (m_fields[i] == field) return &m_history[i];
    return nullptr;
}

// What each command can do on the focused control. A read-only field offers
// Copy only; the list and the buttons offer nothing.
bool CBRAXView::CanEdit(int command) {
    wxTextCtrl* field = FocusedText();
    if (!field) return false;
    const bool editable = field->IsEditable();
    FieldHistory* history = HistoryOf(field);
    switch (command) {
        case ID_EDIT_UNDO: return editable && history && history->CanUndo();
        case ID_EDIT_REDO: return editable && history && history->CanRedo();
        case ID_EDIT_CUT: return editable && field->CanCopy();
        case ID_EDIT_COPY: return field->CanCopy();
        case ID_EDIT_PASTE: return editable && ClipboardHasText();
    }
    return false;
}

void CBRAXView::ApplyHistory(wxTextCtrl* field, const FieldHistory::Change& change) {
    // One change event, as for typing: the search box searches again.
    m_applyingHistory = true;
    field->SetValue(change.text);
    m_applyingHistory = false;
    field->SetSelection(change.selectFrom, change.selectTo);
    // A one-line field scrolls to the selection itself (and would lose the
    // selection to ShowPosition).
    if (field->IsMultiLine()) field->ShowPosition(change.selectTo);
}

void CBRAXView::OnEditUndo() {
    if (!CanEdit(ID_EDIT_UNDO)) return;
    wxTextCtrl* field = FocusedText();
    if (auto change = HistoryOf(field)->Undo()) ApplyHistory(field, *change);
}

void CBRAXView::OnEditRedo() {
    if (!CanEdit(ID_EDIT_REDO)) return;
    wxTextCtrl* field = FocusedText();
    if (auto change = HistoryOf(field)->Redo()) ApplyHistory(field, *change);
}

void CBRAXView::OnEditCopy() {
    if (CanEdit(ID_EDIT_COPY)) SetClipboardText(FocusedText()->GetStringSelection());
}

void CBRAXView::OnEditCut() {
    if (!CanEdit(ID_EDIT_CUT)) return;
    wxTextCtrl* field = FocusedText();
    if (!SetClipboardText(field->GetStringSelection())) return;
    long from = 0, to = 0;
    field->GetSelection(&from, &to);
    EditAsOneStep(field, [&] { field->Remove(from, to); });
}

void CBRAXView::OnEditPaste() { PasteInto(FocusedText()); }

// Plain text only: the clipboard's formatting never reaches a field.
void CBRAXView::PasteInto(wxTextCtrl* field) {
    if (!field || !field->IsEditable()) return;
    const wxString text = ForField(*field, ClipboardText());
    if (text.empty()) return;
    EditAsOneStep(field, [&] { field->WriteText(text); });
}

// The control may report a replacement as a removal and an insertion; the
// history takes them as one step.
void CBRAXView::EditAsOneStep(wxTextCtrl* field, const std::function<void()>& edit) {
    FieldHistory* history = HistoryOf(field);
    if (history) history->BeginCommand();
    edit();
    if (history) history->EndCommand(field->GetValue());
}

void CBRAXView::OnEditCommand(wxCommandEvent& event) { RunEditCommand(event.GetId()); }

void CBRAXView::RunEditCommand(int command) {
    switch (command) {
        case ID_EDIT_UNDO: OnEditUndo(); break;
        case ID_EDIT_REDO: OnEditRedo(); break;
        case ID_EDIT_CUT: OnEditCut(); break;
        case ID_EDIT_COPY: OnEditCopy(); break;
        case ID_EDIT_PASTE: OnEditPaste(); break;
    }
}

void CBRAXView::OnUpdateEditCommand(wxUpdateUIEvent& event) { event.Enable(CanEdit(event.GetId())); }

// A right-button press anywhere on the form opens the Edit commands for the
// control that has the focus, which the press does not move.
void CBRAXView::OnContextMenu(wxContextMenuEvent& event) {
    RefreshClipboardState();
    std::unique_ptr<wxMenu> menu(MakeContextMenu());
    menu->UpdateUI(GetEventHandler());
    const SpellTarget target = AddSpellingItems(*menu, event);
    // From the keyboard the menu opens at the focused control, not wherever
    // the pointer happens to be.
    wxPoint at = wxDefaultPosition;
    if (event.GetPosition() != wxDefaultPosition) {
        at = ScreenToClient(event.GetPosition());
    } else if (wxWindow* focus = FindFocus(); focus && focus->GetParent() == this) {
        at = focus->GetRect().GetBottomLeft();
    }
    const int command = Chooser() ? Chooser()(*this, *menu) : GetPopupMenuSelectionFromUser(*menu, at);
    if (!RunSpellCommand(target, command)) RunEditCommand(command);
}
