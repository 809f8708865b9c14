#pragma once
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <wx/vlbox.h>

#include "DisplayList.h"
#include "Roster.h"
#include "platform/Accessible.h"
#include "form/SortedLines.h"

// The character list. Lines are ordered as a sorted Windows list box orders
// them: by the text lower-cased with apostrophes removed (see SortedLines,
// which keeps that order from fill to fill). The list is virtual: only the
// lines in view are drawn. Screen readers see it as a list box, with an item
// for each line made only when they ask for it.
class CharacterListBox : public wxVListBox, private AccessibleRows {
public:
    using Line = SortedLines::Line;

    CharacterListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    // Replaces every line by the list's entries, in sorted order; selects
    // nothing.
    void Fill(const DisplayList& list);
    // The same for what `roster` lists; a name search's records come straight
    // from the sorted order of everyone where it is kept, without a copy.
    void Fill(const Roster& roster);
    // Takes an order sorted elsewhere (see RosterPreload), which the next
    // Fill with the list it was sorted from shows without sorting again.
    void AdoptOrder(SortedLines&& order) { m_order = std::move(order); }
    void Clear();
    size_t LineCount() const { return m_order.RowCount(); }
    // A copy of row `n`; LineText gives its text without one.
    Line GetLine(size_t n) const;
    std::string_view LineText(size_t n) const { return m_order.Text(RowLine(n)); }
    // The first line of the character with position number `number`, or
    // wxNOT_FOUND.
    int FindNumber(int32_t number) const;
    bool SetFont(const wxFont& font) override;
    // Hides wxVListBox's, which does not tell screen readers.
    void SetSelection(int selection);

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;

private:
    void TakeThemeColours();
    void ShowRows();
    void OnChar(wxKeyEvent& event);

    // The line (index into m_order.Lines()) row `row` shows.
    uint32_t RowLine(size_t row) const { return m_order.RowLine(row); }

    size_t AccessibleRowCount() const override { return LineCount(); }
    wxString AccessibleRowText(size_t row) const override;
    int AccessibleSelection() const override { return GetSelection(); }
    void AccessibleSelect(int row) override;
    wxRect AccessibleRowScreenRect(size_t row) const override;

    SortedLines m_order;  // the lines and the rows that show them
    mutable wxCoord m_rowHeight = 0;
    mutable wxCoord m_textHeight = 0;
    wxColour m_textColour;
    wxColour m_selectedTextColour;
    AccessibleList m_accessible{this, *this};  // last: it asks the rows above
};
