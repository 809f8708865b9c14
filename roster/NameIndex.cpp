#include "NameIndex.h"

#include <algorithm>
#include <cstring>

#include "CodePage.h"
#include "FieldValues.h"
#include "MakeRoom.h"

namespace {

constexpr uint64_t kLanes = 0x0001000100010001ull;  // one in each 16-bit lane
constexpr uint8_t kSkipNickLast = 1;
constexpr uint8_t kSkipLastNick = 2;

// Bytes `from` and `from` + 1 of a + b, lower-cased, the first in the low
// byte (0 where a + b is shorter).
uint64_t Lead(std::string_view a, std::string_view b, size_t from = 0) {
    uint64_t lead = 0;
    for (int k = 0; k < 2; ++k) {
        const size_t at = from + static_cast<size_t>(k);
        if (at >= a.size() + b.size()) break;
        const char c = at < a.size() ? a[at] : b[at - a.size()];
        lead |= static_cast<uint64_t>(cp1252::ToLower(static_cast<unsigned char>(c))) << (8 * k);
    }
    return lead;
}

// The four joins' bytes `from` and `from` + 1, one join in each 16-bit lane:
// first + last, last + first, nick + last, last + nick. A join that is never
// tried gets the first join's bytes: a match there is checked in full anyway.
uint64_t Lanes(std::string_view first, std::string_view last, std::string_view nick, uint8_t skips, size_t from) {
    const uint64_t firstLast = Lead(first, last, from);
    const uint64_t nickLast = skips & kSkipNickLast ? firstLast : Lead(nick, last, from);
    const uint64_t lastNick = skips & kSkipLastNick ? firstLast : Lead(last, nick, from);
    return firstLast | Lead(last, first, from) << 16 | nickLast << 32 | lastNick << 48;
}

// A key's bytes `from` and `from` + 1 in each lane, and which bits of a lane
// to compare: none past the key's end.
struct KeyLanes {
    uint64_t wanted = 0;
    uint64_t compared = 0;
    KeyLanes(std::string_view key, size_t from) {
        for (size_t k = 0; k < 2 && from + k < key.size(); ++k) {
            wanted |= static_cast<uint64_t>(static_cast<unsigned char>(key[from + k])) << (8 * k);
            compared |= uint64_t{0xff} << (8 * k);
        }
        wanted *= kLanes;
        compared *= kLanes;
    }
    // Zero in each lane whose join has the key's bytes there.
    uint64_t Differences(uint64_t lanes) const { return (lanes ^ wanted) & compared; }
};

// Some 16-bit lane of x is zero.
bool AnyLaneZero(uint64_t x) { return (x - kLanes) & ~x & (0x8000 * kLanes); }

}  // namespace

void NameIndex::Invalidate() {
    m_valid = false;
    m_leads.clear();
    m_more.clear();
    m_skips.clear();
}

void NameIndex::Put(const RecordStore& records, size_t index, uint64_t& leads, uint64_t& more, uint8_t& skips) {
    const auto [first, last, nick] = records.NameFields(index);
    skips = static_cast<uint8_t>((JoinedIsNotApplicable(nick, last) ? kSkipNickLast : 0) |
                                 (JoinedIsNotApplicable(last, nick) ? kSkipLastNick : 0));
    leads = Lanes(first, last, nick, skips, 0);
    more = Lanes(first, last, nick, skips, 2);
}

void NameIndex::Rebuild(const RecordStore& records) {
    Size(records.size());
    Fill(records, 0, records.size());
    Filled();
}

void NameIndex::Size(size_t count) {
    Invalidate();
    m_leads.resize(count);
    m_more.resize(count);
    m_skips.resize(count);
}

void NameIndex::Fill(const RecordStore& records, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        // The names of a large file's records lie far apart in memory.
        if (i + 16 < to) records.PrefetchNames(i + 16);
        Put(records, i, m_leads[i], m_more[i], m_skips[i]);
    }
}

void NameIndex::Set(const RecordStore& records, size_t index) {
    if (!m_valid || index > m_leads.size()) return Invalidate();
    if (index == m_leads.size()) {
        MakeRoom(m_leads);
        MakeRoom(m_more);
        MakeRoom(m_skips);
        m_leads.emplace_back();
        m_more.emplace_back();
        m_skips.emplace_back();
    }
    Put(records, index, m_leads[index], m_more[index], m_skips[index]);
}

template <class Found>
void NameIndex::ForEachFound(const RecordStore& records, std::string_view key, Found&& found) const {
    const size_t n = m_leads.size();
    if (key.empty()) {
        for (size_t i = 0; i < n; ++i) found(i);
        return;
    }
    const KeyLanes lead(key, 0), more(key, 2);
    const bool deeper = key.size() > 2;
    const bool whole = key.size() <= 4 && key.find('\0') == std::string_view::npos;
    for (size_t i = 0; i < n; ++i) {
        // Some lane of x is zero when some join starts as the key does.
        uint64_t x = lead.Differences(m_leads[i]);
        if (!AnyLaneZero(x)) continue;
        if (deeper && !AnyLaneZero(x |= more.Differences(m_more[i]))) continue;
        // A key no longer than the four bytes has matched in full (a join
        // shorter than the key has a 0 there, which no such key holds).
        if (whole) {
            found(i);
            continue;
        }
        const auto [first, last, nick] = records.NameFields(i);
        if (cp1252::JoinedStartsWith(first, last, key) || cp1252::JoinedStartsWith(last, first, key) ||
            (!(m_skips[i] & kSkipNickLast) && cp1252::JoinedStartsWith(nick, last, key)) ||
            (!(m_skips[i] & kSkipLastNick) && cp1252::JoinedStartsWith(last, nick, key))) {
            found(i);
        }
    }
}

size_t NameIndex::Find(const RecordStore& records, std::string_view key, std::vector<uint64_t>& found) const {
    found.assign((m_leads.size() + 63) / 64, 0);
    size_t count = 0;
    ForEachFound(records, key, [&found, &count](size_t i) {
        found[i / 64] |= uint64_t{1} << (i % 64);
        ++count;
    });
    return count;
}
