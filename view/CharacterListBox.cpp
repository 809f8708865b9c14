#include "CharacterListBox.h"

#include <algorithm>
#include <numeric>

#include <wx/dc.h>
#include <wx/settings.h>

#include "CodePage.h"
#include "platform/Cp1252.h"

namespace {
// Fills at least this large are remembered; smaller ones sort in no time.
constexpr size_t kRememberFrom = 2048;
// One remembered order per display form (first-last, last-first, nick-last).
constexpr size_t kCacheSlots = 3;
}  // namespace

CharacterListBox::CharacterListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxVListBox(parent, id, pos, size, wxBORDER_SUNKEN | wxVSCROLL) {
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    // An explicit font is returned as it is; the default one is looked up in
    // the theme on every GetFont(), which drawing and measuring call often.
    SetFont(GetFont());
    Bind(wxEVT_CHAR, &CharacterListBox::OnChar, this);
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
    if (typed == WXK_NONE || typed < ' ' || !ToCp1252(wxString(typed), byte) || m_rows.empty()) {
        event.Skip();
        return;
    }
    const unsigned char wanted = cp1252::ToLower(static_cast<unsigned char>(byte[0]));
    const size_t count = m_rows.size();
    const size_t start = GetSelection() == wxNOT_FOUND ? 0 : static_cast<size_t>(GetSelection()) + 1;
    for (size_t k = 0; k < count; ++k) {
        const size_t line = (start + k) % count;
        const std::string& text = GetLine(line).text;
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

std::string CharacterListBox::SortKey(const std::string& text) {
    std::string key;
    key.reserve(text.size());
    for (unsigned char c : text) {
        if (c != '\'') key.push_back(static_cast<char>(cp1252::ToLower(c)));
    }
    return key;
}

const CharacterListBox::Line& CharacterListBox::GetLine(size_t n) const {
    return m_set->lines[m_rows[n]];
}

void CharacterListBox::Clear() {
    m_rows.clear();
    m_set.reset();
    ShowRows();
}

void CharacterListBox::Fill(const std::vector<DisplayEntry>& entries) {
    for (size_t i = 0; i < m_cache.size(); ++i) {
        if (FillFromCache(m_cache[i], entries)) {
            std::rotate(m_cache.begin(), m_cache.begin() + i, m_cache.begin() + i + 1);
            ShowRows();
            return;
        }
    }
    m_set = SortEntries(entries);
    m_rows.resize(entries.size());
    std::iota(m_rows.begin(), m_rows.end(), 0u);
    if (entries.size() >= kRememberFrom) Remember(m_set);
    ShowRows();
}

// Succeeds when every entry is a line of `set` (same number, same text); the
// rows are then the set's lines in their sorted order, each as often as the
// entries name it.
bool CharacterListBox::FillFromCache(const std::shared_ptr<const SortedSet>& set,
                                     const std::vector<DisplayEntry>& entries) {
    const auto& index = set->indexByNumber;
    if (index.empty()) return false;
    m_counts.assign(set->lines.size(), 0);
    for (const DisplayEntry& e : entries) {
        if (e.m_number < 0 || static_cast<size_t>(e.m_number) >= index.size()) return false;
        uint32_t line = index[e.m_number];
        if (line == kNoLine || set->lines[line].text != e.m_text) return false;
        ++m_counts[line];
    }
    m_rows.clear();
    m_rows.reserve(entries.size());
    for (uint32_t line = 0; line < m_counts.size(); ++line) {
        for (uint32_t k = 0; k < m_counts[line]; ++k) m_rows.push_back(line);
    }
    m_set = set;
    return true;
}

std::shared_ptr<const CharacterListBox::SortedSet> CharacterListBox::SortEntries(
    const std::vector<DisplayEntry>& entries) const {
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const DisplayEntry& e : entries) keys.push_back(SortKey(e.m_text));
    std::vector<uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0u);
    // Equal keys keep the order in which the entries came.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });

    auto set = std::make_shared<SortedSet>();
    set->lines.reserve(entries.size());
    int32_t maxNumber = 0;
    bool numbersUsable = true;
    for (uint32_t i : order) {
        const DisplayEntry& e = entries[i];
        set->lines.push_back({e.m_text, e.m_number});
        if (e.m_number < 0) numbersUsable = false;
        maxNumber = std::max(maxNumber, e.m_number);
    }
    // Position numbers normally run 1..n; a file with wild numbers simply
    // gets no index and is sorted afresh on every fill.
    if (numbersUsable && static_cast<size_t>(maxNumber) <= 4 * entries.size() + 16) {
        set->indexByNumber.assign(static_cast<size_t>(maxNumber) + 1, kNoLine);
        for (uint32_t line = 0; line < set->lines.size(); ++line) {
            uint32_t& slot = set->indexByNumber[set->lines[line].number];
            if (slot == kNoLine) slot = line;
        }
    }
    return set;
}

void CharacterListBox::Remember(const std::shared_ptr<const SortedSet>& set) {
    m_cache.insert(m_cache.begin(), set);
    if (m_cache.size() > kCacheSlots) m_cache.pop_back();
}

void CharacterListBox::ShowRows() {
    SetSelection(wxNOT_FOUND);
    SetItemCount(m_rows.size());
    ScrollToRow(0);
    Refresh();
}

void CharacterListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
    if (n >= m_rows.size()) return;
    dc.SetFont(GetFont());
    dc.SetTextForeground(IsSelected(n) ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                       : wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT));
    const wxString text = FromCp1252(GetLine(n).text);
    dc.DrawText(text, rect.x + FromDIP(3), rect.y + (rect.height - dc.GetCharHeight()) / 2);
}

bool CharacterListBox::SetFont(const wxFont& font) {
    m_rowHeight = 0;
    return wxVListBox::SetFont(font);
}

// Every row has the same height. The scrolled window asks for many rows on
// every refill, and asking GTK for the font each time costs more than the
// whole search, so the height is measured once per font.
wxCoord CharacterListBox::OnMeasureItem(size_t) const {
    if (m_rowHeight == 0) m_rowHeight = GetCharHeight() + FromDIP(4);
    return m_rowHeight;
}
