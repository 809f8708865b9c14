#include "FieldSearch.h"

#include <algorithm>

#include "CodePage.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fieldsearch {

namespace {

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

unsigned char Fold(char c) { return cp1252::ToLower(static_cast<unsigned char>(c)); }

// The two bytes that lower-case to `lower` (itself twice when only it does).
// The code page's case pairs are pairs: no letter has three spellings.
void Spellings(unsigned char lower, unsigned char (&out)[2]) {
    out[0] = out[1] = lower;
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        if (c != lower && cp1252::ToLower(c) == lower) out[1] = c;
    }
}

}  // namespace

Pattern::Pattern(std::string_view text) {
    std::string word;
    for (char c : text) {
        if (IsSpace(static_cast<unsigned char>(c))) {
            if (!word.empty()) m_words.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(static_cast<char>(Fold(c)));
        }
    }
    if (!word.empty()) m_words.push_back(std::move(word));
    if (m_words.empty()) return;
    for (size_t w = 1; w < m_words.size(); ++w) {
        if (m_words[w].size() > m_words[m_anchor].size()) m_anchor = w;
    }
    const std::string& anchor = m_words[m_anchor];
    m_lastAt = anchor.size() - 1;
    Spellings(static_cast<unsigned char>(anchor.front()), m_first);
    Spellings(static_cast<unsigned char>(anchor.back()), m_last);
}

// Looks for the anchor's first and last byte at once, sixteen places at
// a time, so that few places are compared letter by letter.
const char* Pattern::NextCandidate(const char* p, const char* end) const {
    if (end - p <= static_cast<std::ptrdiff_t>(m_lastAt)) return nullptr;
    const char* last = end - m_lastAt;  // one past the last place a word may begin
#if defined(__SSE2__)
    const __m128i f0 = _mm_set1_epi8(static_cast<char>(m_first[0]));
    const __m128i f1 = _mm_set1_epi8(static_cast<char>(m_first[1]));
    const __m128i l0 = _mm_set1_epi8(static_cast<char>(m_last[0]));
    const __m128i l1 = _mm_set1_epi8(static_cast<char>(m_last[1]));
    while (last - p >= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + m_lastAt));
        const __m128i hit = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(a, f0), _mm_cmpeq_epi8(a, f1)),
                                          _mm_or_si128(_mm_cmpeq_epi8(b, l0), _mm_cmpeq_epi8(b, l1)));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    const auto isFirst = [this](unsigned char c) { return c == m_first[0] || c == m_first[1]; };
    const auto isLast = [this](unsigned char c) { return c == m_last[0] || c == m_last[1]; };
    for (; p < last; ++p) {
        if (isFirst(static_cast<unsigned char>(*p)) && isLast(static_cast<unsigned char>(p[m_lastAt]))) return p;
    }
    return nullptr;
}

namespace {

bool SameFolded(const char* p, const std::string& word) {
    for (size_t i = 0; i < word.size(); ++i) {
        if (Fold(p[i]) != static_cast<unsigned char>(word[i])) return false;
    }
    return true;
}

}  // namespace

// Words hold no white space, so a run of it between two words is taken
// whole, going forward or back.
const char* Pattern::MatchAround(const char* text, const char* p, const char* end, const char*& begin) const {
    const std::string& anchor = m_words[m_anchor];
    if (static_cast<size_t>(end - p) < anchor.size() || !SameFolded(p, anchor)) return nullptr;
    const char* q = p;
    for (size_t w = m_anchor; w-- > 0;) {
        if (q == text || !IsSpace(static_cast<unsigned char>(q[-1]))) return nullptr;
        while (q != text && IsSpace(static_cast<unsigned char>(q[-1]))) --q;
        const std::string& word = m_words[w];
        if (static_cast<size_t>(q - text) < word.size()) return nullptr;
        q -= word.size();
        if (!SameFolded(q, word)) return nullptr;
    }
    begin = q;
    const char* e = p + anchor.size();
    for (size_t w = m_anchor + 1; w < m_words.size(); ++w) {
        if (e == end || !IsSpace(static_cast<unsigned char>(*e))) return nullptr;
        while (e != end && IsSpace(static_cast<unsigned char>(*e))) ++e;
        const std::string& word = m_words[w];
        if (static_cast<size_t>(end - e) < word.size() || !SameFolded(e, word)) return nullptr;
        e += word.size();
    }
    return e;
}

bool Pattern::Find(std::string_view text, size_t from, Match& match) const {
    if (Empty() || from > text.size()) return false;
    const char* end = text.data() + text.size();
    const char* start = text.data() + from;
    const char* begin = nullptr;
    for (const char* p = start; (p = NextCandidate(p, end)) != nullptr; ++p) {
        const char* e = MatchAround(text.data(), p, end, begin);
        if (e && begin >= start) {
            match.begin = static_cast<size_t>(begin - text.data());
            match.end = static_cast<size_t>(e - text.data());
            return true;
        }
    }
    return false;
}

// A match found in the record's bytes as a whole counts only when it lies
// within one searched field (not across two, nor in the ID).
bool Pattern::FirstInField(const RecordStore& store, size_t index, const char* begin, const char* end) const {
    std::string_view fields[RecordStore::kSlotFields];
    store.Fields(index, fields);
    for (RecordField f : kSearchedFields) {
        const std::string_view v = fields[static_cast<size_t>(f)];
        if (begin >= v.data() && end <= v.data() + v.size()) return true;
    }
    return false;
}

bool Pattern::Matches(const RecordStore& store, size_t index) const {
    if (Empty()) return false;
    // A record's fields lie side by side in one block, first name first and
    // notes last: one pass over them all costs less than fourteen.
    const std::string_view first = store.Field(index, RecordField::FirstName);
    const std::string_view notes = store.Field(index, RecordField::Notes);
    const char* begin = first.data();
    const char* end = notes.data() + notes.size();
    if (begin != nullptr && notes.data() != nullptr && begin <= notes.data()) {
        const char* from = nullptr;
        for (const char* p = begin; (p = NextCandidate(p, end)) != nullptr; ++p) {
            const char* e = MatchAround(begin, p, end, from);
            if (e && FirstInField(store, index, from, e)) return true;
        }
        return false;
    }
    std::string_view fields[RecordStore::kSlotFields];
    store.Fields(index, fields);
    Match m{};
    return std::any_of(std::begin(kSearchedFields), std::end(kSearchedFields),
                       [&](RecordField f) { return Find(fields[static_cast<size_t>(f)], 0, m); });
}

void Pattern::MatchesIn(std::string_view text, RecordField field, std::vector<Match>& out) const {
    Match m{field, 0, 0};
    for (size_t from = 0; Find(text, from, m); from = m.end) out.push_back(m);
}

// Records [from, to) whose bytes follow one another in one buffer (as a
// file's do) are read as one stretch: the wide pass then runs on across them
// instead of starting again, with a tail byte by byte, in every record.
size_t Pattern::ScanRun(const RecordStore& store, size_t from, size_t to, std::vector<uint32_t>& found) const {
    constexpr size_t kMostGap = 64;  // a record's end to the next one's start
    RecordStore::Span spans[kRun];
    spans[0] = store.Extent(from);
    size_t n = 1;
    for (; n < kRun && from + n < to; ++n) {
        const RecordStore::Span s = store.Extent(from + n);
        const RecordStore::Span& before = spans[n - 1];
        if (s.block != before.block || s.begin < before.end || s.begin > before.end + kMostGap) break;
        spans[n] = s;
    }
    if (spans[0].end < spans[0].begin) {  // not side by side: field by field
        if (Matches(store, from)) found.push_back(static_cast<uint32_t>(from));
        return 1;
    }
    const char* end = spans[n - 1].end;
    size_t k = 0;
    for (const char* p = spans[0].begin; k < n && (p = NextCandidate(p, end)) != nullptr;) {
        while (k < n && p >= spans[k].end) ++k;
        if (k == n) break;
        if (p < spans[k].begin) {  // between two records
            p = spans[k].begin;
            continue;
        }
        const char* begin = nullptr;
        const char* e = MatchAround(spans[k].begin, p, spans[k].end, begin);
        if (e && FirstInField(store, from + k, begin, e)) {
            found.push_back(static_cast<uint32_t>(from + k));
            if (++k < n) p = spans[k].begin;
            continue;
        }
        ++p;
    }
    return n;
}

bool Scan(const Pattern& pattern, const RecordStore& store, size_t from, size_t to, std::vector<uint32_t>& found,
          const std::atomic<bool>* stop) {
    to = std::min(to, store.size());
    if (pattern.Empty()) return !(stop && stop->load(std::memory_order_relaxed));
    for (size_t i = from; i < to;) {
        if (stop && stop->load(std::memory_order_relaxed)) return false;
        i += pattern.ScanRun(store, i, to, found);
    }
    return true;
}

bool ScanAmong(const Pattern& pattern, const RecordStore& store, const std::vector<uint32_t>& among, size_t from,
               size_t to, std::vector<uint32_t>& found, const std::atomic<bool>* stop) {
    constexpr size_t kStep = 256;
    to = std::min(to, among.size());
    for (size_t i = from; i < to; ++i) {
        if (stop && (i - from) % kStep == 0 && stop->load(std::memory_order_relaxed)) return false;
        if (among[i] < store.size() && pattern.Matches(store, among[i])) found.push_back(among[i]);
    }
    return true;
}

}  // namespace fieldsearch
