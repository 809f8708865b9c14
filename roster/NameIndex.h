#pragma once
// What search as you type looks at first: the lower-cased first two letters
// of each of the four name joins a search tries, in eight bytes per record,
// and the next two of each in eight more. A keystroke looks at the first
// eight for every character, at the next eight only where those match, and
// at the names in the records only for a key longer than four letters that
// matched both. The names themselves are not copied: the record store holds
// them already.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RecordStore.h"

class NameIndex {
public:
    // True when the index holds the names of exactly `count` records.
    bool Covers(size_t count) const { return m_valid && m_leads.size() == count; }
    void Invalidate();
    void Rebuild(const RecordStore& records);
    // Rebuild in parts, which may be filled at once on several threads:
    // Size() makes room for `count` records, Fill() fills records [from, to)
    // (parts that do not overlap), and Filled() makes the index valid once
    // every part is filled.
    void Size(size_t count);
    void Fill(const RecordStore& records, size_t from, size_t to);
    void Filled() { m_valid = true; }
    // The names of record `index` are now those of `records`; `index` may be
    // one past the last, for a record just added. Only for a valid index.
    void Set(const RecordStore& records, size_t index);

    // Marks in `found`, one bit per record (bit i of word i / 64), every
    // record whose first + last, last + first, nick + last or last + nick
    // name starts with `key` (lower-cased, without spaces and commas), and
    // clears the other bits; returns how many it marked. A nick join that is
    // exactly "n/a" or "N/A" is not tried.
    // `records` are those the index was last built or set from.
    size_t Find(const RecordStore& records, std::string_view key, std::vector<uint64_t>& found) const;

private:
    static void Put(const RecordStore& records, size_t index, uint64_t& leads, uint64_t& more, uint8_t& skips);
    // Calls `found(i)` for every record i whose names start with `key`, in
    // roster order.
    template <class Found>
    void ForEachFound(const RecordStore& records, std::string_view key, Found&& found) const;

    bool m_valid = false;
    std::vector<uint64_t> m_leads;  // per record: the first two bytes of each join
    std::vector<uint64_t> m_more;   // per record: the third and fourth of each
    std::vector<uint8_t> m_skips;   // per record: which nick joins are "n/a"
};
