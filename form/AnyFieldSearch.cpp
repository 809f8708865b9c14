#include "AnyFieldSearch.h"

#include <algorithm>

namespace {

// The list of everyone in the display mode's name form.
void ListEveryone(Roster& roster) {
    switch (roster.m_displayMode) {
        case kSearchFirstName: roster.BuildFirstLast(); break;
        case kSearchNickName: roster.BuildNickLast(); break;
        default: roster.BuildLastFirst(); break;
    }
}

}  // namespace

// Keeps what the search just ended found, while the roster stays as it was,
// for the texts typed next: only the texts on the way to the one in the box
// are kept, as typing and erasing go through them.
void AnyFieldSearch::Remember(const std::string& next, const Roster& roster) {
    constexpr size_t kMost = 16;
    if (m_earlierVersion != roster.ContentVersion()) m_earlier.clear();
    m_earlierVersion = roster.ContentVersion();
    const bool known = std::any_of(m_earlier.begin(), m_earlier.end(), [&](const Earlier& e) { return e.text == m_text; });
    if (Active() && m_done && !Stale(roster) && !known) m_earlier.push_back({m_text, std::move(m_found)});
    const auto offPath = [&](const Earlier& e) { return !StartsWith(next, e.text) && !StartsWith(e.text, next); };
    m_earlier.erase(std::remove_if(m_earlier.begin(), m_earlier.end(), offPath), m_earlier.end());
    if (m_earlier.size() > kMost) m_earlier.erase(m_earlier.begin());
}

// A text that only gained letters or words at its end: a match of it begins
// with a match of the shorter one. The longest such text is the closest.
const AnyFieldSearch::Earlier* AnyFieldSearch::Closest(const std::string& text) const {
    const Earlier* best = nullptr;
    for (const Earlier& e : m_earlier) {
        if (StartsWith(text, e.text) && (!best || e.text.size() > best->text.size())) best = &e;
    }
    return best;
}

bool AnyFieldSearch::StartsWith(const std::string& text, const std::string& start) {
    return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

uint64_t AnyFieldSearch::Begin(const std::string& text, Roster& roster, std::vector<uint32_t>* among) {
    Remember(text, roster);
    m_text = text;
    m_pattern = fieldsearch::Pattern(text);
    m_found.clear();
    m_marked.assign((roster.RecordCount() + 63) / 64, 0);
    m_queue.clear();
    m_queueAt = 0;
    m_queueDone = false;
    m_version = roster.ContentVersion();
    m_done = !Active();
    ++m_generation;
    if (among) among->clear();
    if (!Active()) {
        ListEveryone(roster);
        return m_generation;
    }
    roster.ListRecords(m_found, 0);
    const Earlier* closest = Closest(text);
    if (closest && (closest->text == text || closest->found.empty())) {
        Add(m_generation, closest->found, roster);
        Finish();
    } else if (closest && among) {
        *among = closest->found;
    }
    return m_generation;
}

bool AnyFieldSearch::Add(uint64_t generation, const std::vector<uint32_t>& found, Roster& roster) {
    if (generation != m_generation || Stale(roster)) return false;
    m_found.insert(m_found.end(), found.begin(), found.end());
    for (uint32_t record : found) m_marked[record / 64] |= uint64_t{1} << (record % 64);
    roster.ListMarked(m_marked, m_found.size());
    return true;
}

bool AnyFieldSearch::Queue(uint64_t generation, const std::vector<uint32_t>& found, bool done) {
    if (generation != m_generation) return false;
    if (m_queueAt == m_queue.size()) {
        m_queue.clear();
        m_queueAt = 0;
    }
    m_queue.insert(m_queue.end(), found.begin(), found.end());
    m_queueDone = m_queueDone || done;
    return true;
}

bool AnyFieldSearch::ListQueued(Roster& roster, size_t most) {
    const size_t take = std::min(most, m_queue.size() - m_queueAt);
    const std::vector<uint32_t> part(m_queue.begin() + static_cast<std::ptrdiff_t>(m_queueAt),
                                     m_queue.begin() + static_cast<std::ptrdiff_t>(m_queueAt + take));
    m_queueAt += take;
    if (!Add(m_generation, part, roster)) return false;
    if (m_queueAt < m_queue.size()) return true;
    if (m_queueDone) Finish();
    return false;
}

void AnyFieldSearch::SearchAll(const std::string& text, Roster& roster) {
    std::vector<uint32_t> among;
    const uint64_t generation = Begin(text, roster, &among);
    if (Done()) return;
    std::vector<uint32_t> found;
    if (among.empty())
        fieldsearch::Scan(m_pattern, roster.Store(), 0, roster.RecordCount(), found);
    else
        fieldsearch::ScanAmong(m_pattern, roster.Store(), among, 0, among.size(), found);
    Add(generation, found, roster);
    Finish();
}
