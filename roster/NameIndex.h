#pragma once
// The names search as you type compares and lists (first, last and nick
// name of every record), kept side by side, with the lower-cased first two
// letters of each of the four name joins a search tries in eight bytes per
// record: a keystroke looks at those bytes alone for nearly every character,
// and at these names for the rest, instead of walking the records.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RecordStore.h"

class NameIndex {
public:
    // True when the index holds the names of exactly `count` records.
    bool Covers(size_t count) const { return m_valid && m_spans.size() == count; }
    void Invalidate();
    void Rebuild(const RecordStore& records);
    // The names of record `index` are now those of `records`; `index` may be
    // one past the last, for a record just added. Only for a valid index.
    void Set(const RecordStore& records, size_t index);

    // Marks in `found`, one bit per record (bit i of word i / 64), every
    // record whose first + last, last + first, nick + last or last + nick
    // name starts with `key` (lower-cased, without spaces and commas), and
    // clears the other bits; returns how many it marked. A nick join that is
    // exactly "n/a" or "N/A" is not tried.
    size_t Find(std::string_view key, std::vector<uint64_t>& found) const;

    // The names of record `index`, as the record has them.
    struct Names {
        std::string_view first, last, nick;
    };
    Names Get(size_t index) const {
        const Span& s = m_spans[index];
        const char* at = m_bytes.data() + s.at;
        return {{at, s.first}, {at + s.first, s.last}, {at + s.first + s.last, s.nick}};
    }

private:
    struct Span {
        uint32_t at;  // first, last and nick name, one after another
        uint32_t first;
        uint32_t last;
        uint32_t nick;
    };
    Span Put(const RecordStore& records, size_t index, uint64_t& leads, uint8_t& skips);
    // Calls `found(i)` for every record i whose names start with `key`, in
    // roster order.
    template <class Found>
    void ForEachFound(std::string_view key, Found&& found) const;

    bool m_valid = false;
    std::vector<uint64_t> m_leads;  // per record: the first two bytes of each join
    std::vector<uint8_t> m_skips;   // per record: which nick joins are "n/a"
    std::vector<Span> m_spans;
    std::string m_bytes;
    size_t m_unused = 0;  // bytes of names since replaced
};
