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

uint64_t AnyFieldSearch::Begin(const std::string& text, Roster& roster) {
    m_text = text;
    m_pattern = fieldsearch::Pattern(text);
    m_found.clear();
    m_queue.clear();
    m_queueAt = 0;
    m_queueDone = false;
    m_version = roster.ContentVersion();
    m_done = !Active();
    if (Active())
        roster.ListRecords(m_found, 0);
    else
        ListEveryone(roster);
    return ++m_generation;
}

bool AnyFieldSearch::Add(uint64_t generation, const std::vector<uint32_t>& found, Roster& roster) {
    if (generation != m_generation || Stale(roster)) return false;
    const size_t kept = m_found.size();
    m_found.insert(m_found.end(), found.begin(), found.end());
    roster.ListRecords(m_found, kept);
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
    const uint64_t generation = Begin(text, roster);
    if (!Active()) return;
    std::vector<uint32_t> found;
    // Small rosters only: a copy of the records costs little beside the scan.
    fieldsearch::Scan(m_pattern, roster.CopyRecords(), 0, roster.RecordCount(), found);
    Add(generation, found, roster);
    Finish();
}
