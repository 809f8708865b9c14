#include "SortedLines.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

#include "CodePage.h"
#include "MakeRoom.h"

namespace {

constexpr int32_t kLastFirst = 1;

// How many lines ahead the sort of a list of everyone asks for names.
constexpr size_t kNamesAhead = 16;

// The next eight bytes of a text's key from text[at] on, the first in the
// highest byte, so that keys compare as numbers as far as these bytes go;
// `at` moves past them.
uint64_t KeyBytes(std::string_view text, size_t& at) {
    uint64_t bytes = 0;
    int taken = 0;
    for (; at < text.size() && taken < 8; ++at) {
        if (text[at] == '\'') continue;
        bytes |= static_cast<uint64_t>(cp1252::ToLower(static_cast<unsigned char>(text[at]))) << (56 - 8 * taken++);
    }
    return bytes;
}

// Sorts by the first member, keeping the order of equal ones: sixteen bits
// at a time, from the lowest.
void RadixSort(std::vector<std::pair<uint64_t, uint32_t>>& items, std::vector<std::pair<uint64_t, uint32_t>>& other) {
    other.resize(items.size());
    std::vector<uint32_t> count(1 << 16);
    for (int shift = 0; shift < 64; shift += 16) {
        std::fill(count.begin(), count.end(), 0);
        for (const auto& item : items) ++count[(item.first >> shift) & 0xffff];
        // All in one bucket: this pass would move nothing.
        if (count[(items.empty() ? 0 : items[0].first >> shift) & 0xffff] == items.size()) continue;
        uint32_t at = 0;
        for (uint32_t& c : count) at += std::exchange(c, at);
        for (const auto& item : items) other[count[(item.first >> shift) & 0xffff]++] = item;
        items.swap(other);
    }
}

}  // namespace

int SortedLines::CompareKeys(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && a[i] == '\'') ++i;
        while (j < b.size() && b[j] == '\'') ++j;
        if (i == a.size() || j == b.size()) return (i < a.size()) - (j < b.size());
        const unsigned char x = cp1252::ToLower(static_cast<unsigned char>(a[i++]));
        const unsigned char y = cp1252::ToLower(static_cast<unsigned char>(b[j++]));
        if (x != y) return x < y ? -1 : 1;
    }
}

namespace {

// Lines in sorted order: by key, then by their place in the list. A set whose
// texts are made when asked for makes the two compared in `scratch`.
template <class Set>
struct LineLess {
    const Set& set;
    std::string* scratch;
    std::string_view Text(uint32_t i, std::string& into) const {
        if (!set.source) return {set.bytes.data() + set.lines[i].at, set.lines[i].size};
        into.clear();
        set.source->AppendText(i, into);
        return into;
    }
    bool operator()(uint32_t a, uint32_t b) const {
        const int c = SortedLines::CompareKeys(Text(a, scratch[0]), Text(b, scratch[1]));
        return c < 0 || (c == 0 && a < b);
    }
};

// The text of line `line` of a part being sorted (entry from + line of
// `list`): from the part's texts when it keeps them, else made in `into`.
template <class Set>
std::string_view PartText(const DisplayList& list, const Set& part, size_t from, uint32_t line, std::string& into) {
    if (!part.lines.empty()) return {part.bytes.data() + part.lines[line].at, part.lines[line].size};
    into.clear();
    list.AppendText(from + line, into);
    return into;
}

}  // namespace

std::string_view SortedLines::Text(uint32_t line) const {
    const Set& set = Shown();
    if (!set.source) return {set.bytes.data() + set.lines[line].at, set.lines[line].size};
    m_text.clear();
    set.source->AppendText(line, m_text);
    return m_text;
}

int32_t SortedLines::Number(uint32_t line) const {
    const Set& set = Shown();
    return set.source ? set.source->Number(line) : set.lines[line].number;
}

void SortedLines::SortPart(const DisplayList& list, size_t from, size_t to, Set& part, PartKeys& keys) {
    const size_t n = to - from;
    // A list of everyone makes its texts when asked for: its sort keeps
    // their keys only. Any other list's texts are kept, in a buffer made
    // once, to size.
    const bool keep = !list.Complete();
    part.bytes.clear();
    if (keep) {
        size_t total = 0;
        std::string text;
        for (size_t i = from; i < to; ++i) {
            text.clear();
            list.AppendText(i, text);
            total += text.size();
        }
        if (part.bytes.capacity() > total + total / 8) std::string().swap(part.bytes);
        part.bytes.reserve(total);
        part.lines.resize(n);
    } else {
        std::vector<Stored>().swap(part.lines);
        std::string().swap(part.bytes);
    }
    Keyed& keyed = keys.keyed;
    keyed.resize(n);
    keys.next.resize(n);
    part.numbered = true;
    std::string made;
    for (size_t i = 0; i < n; ++i) {
        const int32_t number = list.Number(from + i);
        std::string_view text;
        if (keep) {
            const size_t at = part.bytes.size();
            list.AppendText(from + i, part.bytes);
            part.lines[i] = {at, static_cast<uint32_t>(part.bytes.size() - at), number};
            text = std::string_view(part.bytes).substr(at);
        } else {
            // The names of records far apart in a large file are far apart
            // in memory: those a few lines on are asked for meanwhile.
            if (i + kNamesAhead < n) list.Prefetch(from + i + kNamesAhead);
            made.clear();
            list.AppendText(from + i, made);
            text = made;
        }
        part.numbered = part.numbered && number == static_cast<int64_t>(from + i) + 1;
        size_t at = 0;
        keyed[i] = {KeyBytes(text, at), static_cast<uint32_t>(i)};
        keys.next[i] = KeyBytes(text, at);
    }
    RadixSort(keyed, keys.spare);
    part.order.resize(n);
    for (size_t i = 0; i < n; ++i) part.order[i] = keyed[i].second;
    // Lines whose keys start alike are put in order by the next eight bytes
    // of their keys, and by their whole keys where those are alike too.
    std::string scratch[2];
    const auto wholeLess = [&](uint32_t a, uint32_t b) {
        const int c = CompareKeys(PartText(list, part, from, a, scratch[0]), PartText(list, part, from, b, scratch[1]));
        return c < 0 || (c == 0 && a < b);
    };
    Keyed group;
    for (size_t begin = 0; begin < n;) {
        size_t end = begin + 1;
        while (end < n && keyed[end].first == keyed[begin].first) ++end;
        if (end - begin > 1) {
            group.clear();
            for (size_t k = begin; k < end; ++k) group.emplace_back(keys.next[part.order[k]], part.order[k]);
            std::sort(group.begin(), group.end(), [&wholeLess](const auto& a, const auto& b) {
                return a.first != b.first ? a.first < b.first : wholeLess(a.second, b.second);
            });
            for (size_t k = begin; k < end; ++k) part.order[k] = group[k - begin].second;
        }
        begin = end;
    }
}

bool SortedLines::SortInHalves(Set& set, const DisplayList& list) {
    const size_t n = list.size();
    const size_t half = n / 2;
    Set low, high;
    PartKeys lowKeys, highKeys;
    // The other thread's memory is made here: what a thread allocates stays
    // with its own arena, which keeps it resident once freed.
    high.order.reserve(n - half);
    highKeys.keyed.reserve(n - half);
    highKeys.spare.reserve(n - half);
    highKeys.next.reserve(n - half);
    std::exception_ptr failed;
    std::thread other;
    try {
        other = std::thread([&] {
            try {
                SortPart(list, half, n, high, highKeys);
            } catch (...) {
                failed = std::current_exception();
            }
        });
    } catch (...) {
        return false;  // no second thread: one sorts them all
    }
    try {
        SortPart(list, 0, half, low, lowKeys);
    } catch (...) {
        other.join();
        throw;
    }
    other.join();
    if (failed) std::rethrow_exception(failed);
    // The two orders merged; lines with equal keys come in the list's order,
    // the lower half's first.
    std::string scratch[2];
    const auto higher = [&](size_t i, size_t j) {
        const uint32_t a = low.order[i], b = high.order[j];
        if (lowKeys.keyed[i].first != highKeys.keyed[j].first) return highKeys.keyed[j].first < lowKeys.keyed[i].first;
        if (lowKeys.next[a] != highKeys.next[b]) return highKeys.next[b] < lowKeys.next[a];
        return CompareKeys(PartText(list, low, 0, a, scratch[0]), PartText(list, high, half, b, scratch[1])) > 0;
    };
    set.order.resize(n);
    size_t i = 0, j = 0, k = 0;
    while (i < half && j < n - half) {
        set.order[k++] = higher(i, j) ? static_cast<uint32_t>(half + high.order[j++]) : low.order[i++];
    }
    while (i < half) set.order[k++] = low.order[i++];
    while (j < n - half) set.order[k++] = static_cast<uint32_t>(half + high.order[j++]);
    set.numbered = low.numbered && high.numbered;
    return true;
}

void SortedLines::Rebuild(Set& set, const DisplayList& list) {
    set.place.clear();
    set.source = nullptr;
    // A large list of everyone is sorted in two halves at once: the second
    // core is idle while the program starts and waits for it.
    if (list.Complete() && list.size() >= kHalvesFrom && SortInHalves(set, list)) {
        set.source = &list;
        std::vector<Stored>().swap(set.lines);
        std::string().swap(set.bytes);
        return;
    }
    PartKeys keys;
    SortPart(list, 0, list.size(), set, keys);
    // The texts of a list of everyone were copied for the sort only: the
    // list makes them when asked for.
    if (list.Complete()) {
        set.source = &list;
        std::vector<Stored>().swap(set.lines);
        std::string().swap(set.bytes);
    }
}

bool SortedLines::Update(Set& set, const DisplayList& list) {
    std::vector<uint32_t> changed;
    if (!set.valid || !set.source || !list.ChangedSince(set.version, changed)) return false;
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    const size_t before = set.order.size();
    if (list.size() < before || changed.size() > 256 + list.size() / 64) return false;
    // Every line added must be among the changes.
    const size_t added = static_cast<size_t>(changed.end() - std::lower_bound(changed.begin(), changed.end(), before));
    if (added != list.size() - before || (!changed.empty() && changed.back() >= list.size())) return false;

    set.place.clear();
    set.source = &list;
    // The lines changed leave the order in one pass: their texts before the
    // change are gone with it.
    if (!changed.empty() && changed.front() < before) {
        std::vector<bool> leaving(before);
        for (uint32_t c : changed) {
            if (c < before) leaving[c] = true;
        }
        const auto left = [&leaving](uint32_t line) { return leaving[line]; };
        set.order.erase(std::remove_if(set.order.begin(), set.order.end(), left), set.order.end());
    }
    MakeRoom(set.order, changed.size());
    std::string scratch[2];
    const LineLess<Set> less{set, scratch};
    for (uint32_t c : changed) {
        set.numbered = set.numbered && list.Number(c) == static_cast<int64_t>(c) + 1;
        set.order.insert(std::lower_bound(set.order.begin(), set.order.end(), c, less), c);
    }
    return true;
}

bool SortedLines::PickFrom(const Set& set, const DisplayList& list, std::vector<uint32_t>& rows) {
    const size_t n = set.order.size();
    const size_t k = list.size();
    // In the list's order, each once: then lines with equal keys come in the
    // order of the list of everyone.
    for (size_t i = 0; i < k; ++i) {
        if (list.Source(i) >= n || (i > 0 && list.Source(i) <= list.Source(i - 1))) return false;
    }
    rows.resize(k);
    for (size_t i = 0; i < k; ++i) rows[i] = list.Source(i);
    if (k * 32 < n) {
        std::string scratch[2];
        std::sort(rows.begin(), rows.end(), LineLess<Set>{set, scratch});
        return true;
    }
    m_marks.assign(n, 0);
    for (uint32_t line : rows) m_marks[line] = 1;
    rows.clear();
    for (uint32_t line : set.order) {
        if (m_marks[line]) rows.push_back(line);
    }
    return true;
}

void SortedLines::Show(const DisplayList& list) {
    m_rows = Rows::Order;
    m_picked.clear();
    const int32_t form = list.Form() >= 0 && list.Form() < 3 ? list.Form() : kLastFirst;
    Set& everyone = m_everyone[form];
    if (list.Complete()) {
        if (!everyone.valid || everyone.version != list.Version()) {
            if (!Update(everyone, list)) Rebuild(everyone, list);
            everyone.version = list.Version();
            everyone.valid = true;
        }
        // The same lines, perhaps from a list that has moved since.
        everyone.source = &list;
        // Besides last name first, the order of one other form is kept.
        for (int32_t other = 0; other < 3; ++other) {
            if (other != form && other != kLastFirst) m_everyone[other] = Set();
        }
        m_shown = form;
        return;
    }
    if (everyone.valid && everyone.version == list.Version() && PickFrom(everyone, list, m_picked)) {
        m_shown = form;
        m_rows = Rows::Picked;
        return;
    }
    Rebuild(m_other, list);
    m_shown = kOther;
}

size_t SortedLines::RowCount() const {
    switch (m_rows) {
        case Rows::Picked: return m_picked.size();
        case Rows::Found: return m_foundCount;
        case Rows::Order: break;
    }
    return Shown().order.size();
}

uint32_t SortedLines::RowLine(size_t row) const {
    switch (m_rows) {
        case Rows::Picked: return m_picked[row];
        case Rows::Found: return FoundLine(row);
        case Rows::Order: break;
    }
    return Shown().order[row];
}

int64_t SortedLines::RowOf(uint32_t line) const {
    switch (m_rows) {
        case Rows::Picked: {
            // A search's lines, far fewer than everyone's, as a rule.
            const auto at = std::find(m_picked.begin(), m_picked.end(), line);
            return at == m_picked.end() ? -1 : at - m_picked.begin();
        }
        case Rows::Found: return FoundRow(line);
        case Rows::Order: break;
    }
    return PlaceOf(Shown(), line);
}

int64_t SortedLines::PlaceOf(const Set& set, uint32_t line) {
    const size_t n = set.order.size();
    if (line >= n) return -1;
    if (set.place.size() == n) return set.place[line];
    // The order is by key, then by line: the line's own key finds it.
    std::string scratch[2];
    const auto at = std::lower_bound(set.order.begin(), set.order.end(), line, LineLess<Set>{set, scratch});
    if (at != set.order.end() && *at == line) return at - set.order.begin();
    // Not where its key puts it (the order is never other): looked for.
    const auto found = std::find(set.order.begin(), set.order.end(), line);
    return found == set.order.end() ? -1 : found - set.order.begin();
}

void SortedLines::LinesOf(int32_t number, std::vector<uint32_t>& found) const {
    const size_t count = Shown().order.size();
    if (Shown().numbered) {
        if (number >= 1 && static_cast<size_t>(number) <= count) found.push_back(static_cast<uint32_t>(number - 1));
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (Number(i) == number) found.push_back(i);
    }
}

void SortedLines::LinesKeyed(std::string_view text, std::vector<uint32_t>& found) const {
    const std::vector<uint32_t>& order = Shown().order;
    auto at = std::partition_point(order.begin(), order.end(),
                                   [&](uint32_t line) { return CompareKeys(Text(line), text) < 0; });
    for (; at != order.end() && CompareKeys(Text(*at), text) == 0; ++at) found.push_back(*at);
}

void SortedLines::Clear() {
    m_rows = Rows::Order;
    m_picked.clear();
    m_marked.clear();
    m_before.clear();
    m_foundCount = 0;
    for (Set& set : m_everyone) set = Set();
    m_other = Set();
    m_shown = kOther;
}

bool SortedLines::ShowFound(int32_t form, uint64_t version, const std::vector<uint64_t>& found) {
    if (form < 0 || form >= 3) return false;
    Set& set = m_everyone[form];
    const size_t n = set.order.size();
    if (!set.valid || set.version != version || found.size() != (n + 63) / 64) return false;
    size_t count = 0;
    for (uint64_t bits : found) count += static_cast<size_t>(__builtin_popcountll(bits));
    // After a change the places of every line are made again, a pass over
    // the whole order; a few lines found (the character just saved) are
    // looked up in the order instead.
    const bool lookUp = set.place.size() != n && count * 64 < n;
    if (!lookUp && set.place.size() != n) {
        set.place.resize(n);
        for (uint32_t p = 0; p < n; ++p) set.place[set.order[p]] = p;
    }
    // In a list of everyone, line i is record i.
    m_marked.assign(found.size(), 0);
    for (size_t w = 0; w < found.size(); ++w) {
        for (uint64_t bits = found[w]; bits; bits &= bits - 1) {
            const uint32_t line = static_cast<uint32_t>(64 * w + static_cast<size_t>(__builtin_ctzll(bits)));
            const size_t place = static_cast<size_t>(PlaceOf(set, line));  // every line has one
            m_marked[place / 64] |= uint64_t{1} << (place % 64);
        }
    }
    m_before.assign((m_marked.size() + kBlockWords - 1) / kBlockWords, 0);
    size_t rows = 0;
    for (size_t w = 0; w < m_marked.size(); ++w) {
        if (w % kBlockWords == 0) m_before[w / kBlockWords] = rows;
        rows += static_cast<size_t>(__builtin_popcountll(m_marked[w]));
    }
    m_foundCount = rows;
    m_shown = form;
    m_rows = Rows::Found;
    m_picked.clear();
    return true;
}

uint32_t SortedLines::FoundLine(size_t row) const {
    const size_t block = static_cast<size_t>(std::upper_bound(m_before.begin(), m_before.end(), row) - m_before.begin()) - 1;
    size_t left = row - m_before[block];
    for (size_t w = block * kBlockWords; w < m_marked.size(); ++w) {
        uint64_t bits = m_marked[w];
        const size_t here = static_cast<size_t>(__builtin_popcountll(bits));
        if (left < here) {
            for (; left > 0; --left) bits &= bits - 1;
            return Shown().order[64 * w + static_cast<size_t>(__builtin_ctzll(bits))];
        }
        left -= here;
    }
    return 0;  // past the last row: not asked for
}

int64_t SortedLines::FoundRow(uint32_t line) const {
    const int64_t at = PlaceOf(Shown(), line);
    if (at < 0) return -1;
    const size_t place = static_cast<size_t>(at);
    const size_t word = place / 64;
    const uint64_t below = (uint64_t{1} << (place % 64)) - 1;
    if (!(m_marked[word] >> (place % 64) & 1)) return -1;
    size_t row = m_before[word / kBlockWords] + static_cast<size_t>(__builtin_popcountll(m_marked[word] & below));
    for (size_t w = word / kBlockWords * kBlockWords; w < word; ++w) row += static_cast<size_t>(__builtin_popcountll(m_marked[w]));
    return static_cast<int64_t>(row);
}
