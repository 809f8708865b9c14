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

// The first two bytes of a + b, lower-cased, the first in the low byte (0
// where a + b is shorter).
uint64_t Lead(std::string_view a, std::string_view b) {
    uint64_t lead = 0;
    int taken = 0;
    for (std::string_view part : {a, b}) {
        for (size_t i = 0; i < part.size() && taken < 2; ++i, ++taken) {
            lead |= static_cast<uint64_t>(cp1252::ToLower(static_cast<unsigned char>(part[i]))) << (8 * taken);
        }
    }
    return lead;
}

}  // namespace

void NameIndex::Invalidate() {
    m_valid = false;
    m_leads.clear();
    m_skips.clear();
}

void NameIndex::Put(const RecordStore& records, size_t index, uint64_t& leads, uint8_t& skips) {
    const auto [first, last, nick] = records.NameFields(index);
    skips = static_cast<uint8_t>((JoinedIsNotApplicable(nick, last) ? kSkipNickLast : 0) |
                                 (JoinedIsNotApplicable(last, nick) ? kSkipLastNick : 0));
    // A join that is never tried gets the first join's bytes: a match there
    // is checked in full anyway.
    const uint64_t firstLast = Lead(first, last);
    const uint64_t nickLast = skips & kSkipNickLast ? firstLast : Lead(nick, last);
    const uint64_t lastNick = skips & kSkipLastNick ? firstLast : Lead(last, nick);
    leads = firstLast | Lead(last, first) << 16 | nickLast << 32 | lastNick << 48;
}

void NameIndex::Rebuild(const RecordStore& records) {
    Invalidate();
    const size_t n = records.size();
    m_leads.resize(n);
    m_skips.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // The names of a large file's records lie far apart in memory.
        if (i + 16 < n) records.PrefetchNames(i + 16);
        Put(records, i, m_leads[i], m_skips[i]);
    }
    m_valid = true;
}

void NameIndex::Set(const RecordStore& records, size_t index) {
    if (!m_valid || index > m_leads.size()) return Invalidate();
    if (index == m_leads.size()) {
        MakeRoom(m_leads);
        MakeRoom(m_skips);
        m_leads.emplace_back();
        m_skips.emplace_back();
    }
    Put(records, index, m_leads[index], m_skips[index]);
}

template <class Found>
void NameIndex::ForEachFound(const RecordStore& records, std::string_view key, Found&& found) const {
    const size_t n = m_leads.size();
    if (key.empty()) {
        for (size_t i = 0; i < n; ++i) found(i);
        return;
    }
    // The key's first two bytes in each lane; of a one-byte key, the first.
    const bool two = key.size() > 1;
    const uint64_t wanted = (static_cast<unsigned char>(key[0]) | (two ? static_cast<unsigned char>(key[1]) << 8 : 0)) * kLanes;
    const uint64_t compared = two ? ~uint64_t{0} : 0xff * kLanes;
    const bool whole = key.size() <= 2 && key.find('\0') == std::string_view::npos;
    for (size_t i = 0; i < n; ++i) {
        // Some lane of x is zero when some join starts as the key does.
        const uint64_t x = (m_leads[i] ^ wanted) & compared;
        if (!((x - kLanes) & ~x & (0x8000 * kLanes))) continue;
        // A key no longer than the leads has matched in full (a join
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
