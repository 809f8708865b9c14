#include "CharacterListBox.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/settings.h>

#include "CodePage.h"
#include "platform/Cp1252.h"

CharacterListBox::CharacterListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxVListBox(parent, id, pos, size, wxBORDER_SUNKEN | wxVSCROLL) {
    // Explicit colours and font are returned as they are; the defaults are
    // looked up in the theme on every call, which painting makes for every
    // line.
    TakeThemeColours();
    SetFont(GetFont());
    Bind(wxEVT_CHAR, &CharacterListBox::OnChar, this);
    // The keys and clicks wxVListBox handles itself select without
    // SetSelection; they all end in this event.
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) {
        m_accessible.SelectionChanged();
        event.Skip();
    });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        m_accessible.FocusChanged(true);
        event.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        m_accessible.FocusChanged(false);
        event.Skip();
    });
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        TakeThemeColours();
        event.Skip();
    });
}

void CharacterListBox::TakeThemeColours() {
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    m_textColour = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
    m_selectedTextColour = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    SetForegroundColour(m_textColour);
}

// A printable key jumps to the next line that begins with it, as list boxes
// do; the selection change is announced like a click. Keys with Alt, Ctrl or
// Meta belong to the menus and accelerators.
void CharacterListBox::OnChar(wxKeyEvent& event) {
    if (event.AltDown() || event.ControlDown() || event.MetaDown()) {
        event.Skip();
        return;
    }
    const wxChar typed = event.GetUnicodeKey();
    std::string byte;
    if (typed == WXK_NONE || typed < ' ' || !ToCp1252(wxString(typed), byte) || LineCount() == 0) {
        event.Skip();
        return;
    }
    const unsigned char wanted = cp1252::ToLower(static_cast<unsigned char>(byte[0]));
    const size_t count = LineCount();
    const size_t start = GetSelection() == wxNOT_FOUND ? 0 : static_cast<size_t>(GetSelection()) + 1;
    for (size_t k = 0; k < count; ++k) {
        const size_t line = (start + k) % count;
        const std::string_view text = LineText(line);
        if (!text.empty() && cp1252::ToLower(static_cast<unsigned char>(text[0])) == wanted) {
            SetSelection(static_cast<int>(line));
            wxCommandEvent changed(wxEVT_LISTBOX, GetId());
            changed.SetEventObject(this);
            changed.SetInt(static_cast<int>(line));
            ProcessWindowEvent(changed);
            return;
        }
    }
}

void CharacterListBox::SetSelection(int selection) {
    wxVListBox::SetSelection(selection);
    m_accessible.SelectionChanged();
}

wxString CharacterListBox::AccessibleRowText(size_t row) const { return FromCp1252(GetLine(row).text); }

void CharacterListBox::AccessibleSelect(int row) {
    SetSelection(row);
    if (!IsVisible(row)) ScrollToRow(row);
    wxCommandEvent changed(wxEVT_LISTBOX, GetId());
    changed.SetEventObject(this);
    changed.SetInt(row);
    ProcessWindowEvent(changed);
}

wxRect CharacterListBox::AccessibleRowScreenRect(size_t row) const {
    if (!IsVisible(row)) return wxRect();
    const wxRect rect = GetItemRect(row).Intersect(wxRect(GetClientSize()));
    return rect.IsEmpty() ? wxRect() : wxRect(ClientToScreen(rect.GetPosition()), rect.GetSize());
}

CharacterListBox::Line CharacterListBox::GetLine(size_t n) const { return m_order.Lines()[RowLine(n)]; }

int CharacterListBox::FindNumber(int32_t number) const {
    // The lines that carry it (one, but for a file with odd numbers), then
    // the first row showing one of them, instead of looking at one line
    // after the other in sorted order.
    std::vector<uint32_t> carriers;
    m_order.LinesOf(number, carriers);
    int64_t first = -1;
    for (uint32_t line : carriers) {
        const int64_t row = m_order.RowOf(line);
        if (row >= 0 && (first < 0 || row < first)) first = row;
    }
    return first < 0 ? wxNOT_FOUND : static_cast<int>(first);
}

void CharacterListBox::Clear() {
    m_order.Clear();
    ShowRows();
}

void CharacterListBox::Fill(const Roster& roster) {
    const Roster::Found found = roster.FoundRecords();
    if (found.bits && m_order.ShowFound(found.form, found.version, *found.bits)) {
        ShowRows();
        return;
    }
    Fill(roster.DisplayList());
}

void CharacterListBox::Fill(const DisplayList& list) {
    m_order.Show(list);
    ShowRows();
}

void CharacterListBox::ShowRows() {
    SetSelection(wxNOT_FOUND);
    // A new count sets the scroll bar up again, which costs GTK more than
    // the rest of a refill: only when it changed.
    if (GetItemCount() != LineCount()) SetItemCount(LineCount());
    ScrollToRow(0);
    Refresh();
    m_accessible.RowsChanged();
}

void CharacterListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
    if (n >= LineCount()) return;
    // The rows of one paint share the device context: its font is set once,
    // and the text's height is measured once per font.
    if (!dc.GetFont().IsSameAs(GetFont())) dc.SetFont(GetFont());
    dc.SetTextForeground(IsSelected(n) ? m_selectedTextColour : m_textColour);
    const wxString text = FromCp1252(std::string(LineText(n)));
    if (m_textHeight == 0) m_textHeight = dc.GetCharHeight();
    dc.DrawText(text, rect.x + FromDIP(3), rect.y + (rect.height - m_textHeight) / 2);
}

bool CharacterListBox::SetFont(const wxFont& font) {
    m_rowHeight = m_textHeight = 0;
    return wxVListBox::SetFont(font);
}

// Every row has the same height. The scrolled window asks for many rows on
// every refill, and asking GTK for the font each time costs more than the
// whole search, so the height is measured once per font.
wxCoord CharacterListBox::OnMeasureItem(size_t) const {
    if (m_rowHeight == 0) m_rowHeight = GetCharHeight() + FromDIP(4);
    return m_rowHeight;
}
