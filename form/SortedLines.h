#pragma once
// The order of the character list's lines: as a sorted Windows list box
// orders them, by the text lower-cased with apostrophes left out, lines with
// equal keys in the order they came. The order of the list of everyone is
// kept per name form and brought up to date from the lines the roster says
// changed, so that a refill after Add or Edit moves one line instead of
// sorting them all again, and the result of a search is picked out of it
// without sorting. The order of everyone keeps no texts: a line's text is
// made from the roster's list when it is asked for.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DisplayList.h"

class SortedLines {
public:
    // A copy of one line, as a view shows it.
    struct Line {
        std::string text;  // Windows-1252
        int32_t number;    // position number of the character
    };
    // The lines of a set, each made when asked for: the texts are kept side
    // by side in one buffer, not as a string each.
    class LineTable;

    // Shows the lines of `list` in sorted order. The order of a list of
    // everyone is kept, not copied: showing it again after a change moves
    // the lines that changed.
    void Show(const DisplayList& list);
    LineTable Lines() const;
    // The rows shown, by Show or ShowFound: how many, the line (index into
    // Lines()) of row `row`, and the first row showing line `line` (-1 when
    // none does). RowOf looks a line up in the sorted order: it costs about
    // as much in a list of a million as in one of ten.
    size_t RowCount() const;
    uint32_t RowLine(size_t row) const;
    int64_t RowOf(uint32_t line) const;
    // Line `line` (an index into Lines()); valid until the next call of Text
    // or of one that changes the lines. The list of everyone shown must be
    // the one last given to Show, unchanged since but for its version.
    std::string_view Text(uint32_t line) const;
    int32_t Number(uint32_t line) const;
    // Appends to `found` the indexes into Lines() of the lines with position
    // number `number`, in increasing order.
    void LinesOf(int32_t number, std::vector<uint32_t>& found) const;
    // Appends to `found` the indexes into Lines() of the lines whose key is
    // that of `text` (see CompareKeys), in sorted order: looked up, not
    // looked for.
    void LinesKeyed(std::string_view text, std::vector<uint32_t>& found) const;
    void Clear();

    // Shows the records marked in `found` (bit i of word i / 64 for record
    // i, as a name search gives them) in the order of the list of everyone of
    // name form `form` at `version`, when that order is kept (else false and
    // nothing changes). The rows are the places of that order marked: no
    // line is copied or sorted, so the broadest search costs about what the
    // narrowest does.
    bool ShowFound(int32_t form, uint64_t version, const std::vector<uint64_t>& found);

    // Negative, zero or positive as the key of `a` is below, equal to or
    // above the key of `b`.
    static int CompareKeys(std::string_view a, std::string_view b);

private:
    struct Stored {
        uint64_t at;  // in Set::bytes
        uint32_t size;
        int32_t number;
    };
    struct Set {
        // A list of everyone's lines are the list's entries (kept out of
        // `lines` and `bytes`); any other's are copied.
        const DisplayList* source = nullptr;
        std::vector<Stored> lines;    // in the list's order
        std::string bytes;            // the texts of the lines
        std::vector<uint32_t> order;  // indexes into lines, sorted
        uint64_t version = 0;
        bool valid = false;
        bool numbered = false;  // line i has number i + 1, as in a list of everyone
        std::vector<uint32_t> place;  // the place of each line in order; made when a search needs it
    };
    static void Rebuild(Set& set, const DisplayList& list);
    // Each line's first eight key bytes with its index, in sorted order.
    using Keyed = std::vector<std::pair<uint64_t, uint32_t>>;
    // What a part's sort leaves for merging: its lines' first eight key
    // bytes in sorted order, and the next eight of each line by its index.
    struct PartKeys {
        Keyed keyed;
        Keyed spare;  // room for the sort
        std::vector<uint64_t> next;
    };
    // Sorts entries [from, to) of `list` into `part`, indexed from `from`. A
    // list of everyone's texts are not kept: lines whose first sixteen key
    // bytes are alike are told apart by making their texts again.
    static void SortPart(const DisplayList& list, size_t from, size_t to, Set& part, PartKeys& keys);
    // Rebuild of a list of everyone, half on another thread (false when
    // there is none).
    static bool SortInHalves(Set& set, const DisplayList& list);
    static constexpr size_t kHalvesFrom = 1 << 16;
    // Moves only the lines that changed; false when the changes are not
    // known (or so many that sorting again is quicker).
    static bool Update(Set& set, const DisplayList& list);
    // The entries of a search, picked out of the sorted list of everyone.
    bool PickFrom(const Set& set, const DisplayList& list, std::vector<uint32_t>& rows);
    // The place of line `line` in the order of `set`, or -1.
    static int64_t PlaceOf(const Set& set, uint32_t line);
    // The rows of ShowFound.
    uint32_t FoundLine(size_t row) const;
    int64_t FoundRow(uint32_t line) const;

    // The set shown: a name form, or kOther. An index, not a pointer, so that
    // the whole can be moved (a list sorted on another thread is handed over).
    static constexpr int kOther = 3;
    const Set& Shown() const { return m_shown == kOther ? m_other : m_everyone[m_shown]; }

    Set m_everyone[3];  // by name form
    Set m_other;        // a list sorted on its own
    int m_shown = kOther;
    // What the rows are: the order of the set shown, lines picked out of it,
    // or the places ShowFound marked in it.
    enum class Rows : uint8_t { Order, Picked, Found };
    Rows m_rows = Rows::Order;
    std::vector<uint32_t> m_picked;
    std::vector<uint8_t> m_marks;
    mutable std::string m_text;  // what Text gives of a list of everyone

    // ShowFound's rows: the places of the order shown that are marked, and
    // the rows before each block of kBlockWords words of marks.
    static constexpr size_t kBlockWords = 8;
    std::vector<uint64_t> m_marked;
    std::vector<size_t> m_before;
    size_t m_foundCount = 0;
};

class SortedLines::LineTable {
public:
    explicit LineTable(const SortedLines& order) : m_order(&order) {}
    size_t size() const;
    bool empty() const { return size() == 0; }
    Line operator[](size_t i) const {
        const uint32_t line = static_cast<uint32_t>(i);
        return {std::string(m_order->Text(line)), m_order->Number(line)};
    }

private:
    const SortedLines* m_order;
};

inline SortedLines::LineTable SortedLines::Lines() const { return LineTable(*this); }
inline size_t SortedLines::LineTable::size() const { return m_order->Shown().order.size(); }
