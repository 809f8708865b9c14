#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/vlbox.h>

#include "CharacterRecord.h"

// The character list. Lines are ordered as a sorted Windows list box orders
// them: by the text lower-cased with apostrophes removed. The list is virtual
// (only visible lines are drawn) and remembers the sorted order of large
// fills, so a search over a big roster re-sorts nothing: it walks the
// remembered order and keeps the lines that are still wanted.
class CharacterListBox : public wxVListBox {
public:
    struct Line {
        std::string text;  // Windows-1252
        int32_t number;    // position number of the character
    };

    CharacterListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    // Replaces every line by the entries, in sorted order; selects nothing.
    void Fill(const std::vector<DisplayEntry>& entries);
    void Clear();
    size_t LineCount() const { return m_rows.size(); }
    const Line& GetLine(size_t n) const;
    bool SetFont(const wxFont& font) override;
    // The sort key of a line's text.
    static std::string SortKey(const std::string& text);

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;

private:
    // Lines in sorted order, with a map from position number to the first
    // line that carries it.
    struct SortedSet {
        std::vector<Line> lines;
        std::vector<uint32_t> indexByNumber;  // empty when numbers are unusable
    };
    static constexpr uint32_t kNoLine = UINT32_MAX;

    bool FillFromCache(const std::shared_ptr<const SortedSet>& set, const std::vector<DisplayEntry>& entries);
    std::shared_ptr<const SortedSet> SortEntries(const std::vector<DisplayEntry>& entries) const;
    void Remember(const std::shared_ptr<const SortedSet>& set);
    void ShowRows();
    void OnChar(wxKeyEvent& event);

    std::shared_ptr<const SortedSet> m_set;  // the set the rows index into
    std::vector<uint32_t> m_rows;            // shown lines, as indexes into m_set
    std::vector<std::shared_ptr<const SortedSet>> m_cache;  // most recent first
    std::vector<uint32_t> m_counts;          // scratch for FillFromCache
    mutable wxCoord m_rowHeight = 0;
};
