#pragma once
// The lines the character list shows, in build order, with what a view needs
// to keep a sorted order of them up to date: which record each line stands
// for and which lines changed since the view last looked, so that it never
// compares every text again.
#include <cstdint>
#include <vector>

#include "CharacterRecord.h"

class DisplayList {
public:
    using const_iterator = std::vector<DisplayEntry>::const_iterator;

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const DisplayEntry& operator[](size_t i) const { return m_entries[i]; }
    const std::vector<DisplayEntry>& Entries() const { return m_entries; }
    operator const std::vector<DisplayEntry>&() const { return m_entries; }

    // The name form of the texts: 0 first-last, 1 last-first, 2 nick-last.
    int32_t Form() const { return m_form; }
    // Entry i stands for record i, for every record of the roster.
    bool Complete() const { return m_complete; }
    // The record (0-based) each entry stands for.
    uint32_t Source(size_t i) const { return m_complete ? static_cast<uint32_t>(i) : m_sources[i]; }
    // Changes with every change of a record's names or position number (and
    // is never the same for two rosters that differ there): lists of the same
    // form and version show the same text and number for the same record.
    uint64_t Version() const { return m_version; }
    // For a complete list: appends to `entries` every entry changed or added
    // since the list had `version` (some perhaps twice). False when that is
    // not known; then any entry may have changed.
    bool ChangedSince(uint64_t version, std::vector<uint32_t>& entries) const;

private:
    friend class Roster;

    // Forgets the changes: the list is built anew at `version`.
    void Restart(uint64_t version);
    // Entries `changed` were brought from the list's version to `version`.
    void Record(uint64_t version, const std::vector<uint32_t>& changed);

    std::vector<DisplayEntry> m_entries;
    std::vector<uint32_t> m_sources;  // not kept for a complete list
    int32_t m_form = 1;
    bool m_complete = false;
    uint64_t m_version = 0;
    // The changes since the list was last built anew (at m_base): each
    // update from version `from` touched m_changed[first..].
    struct Update {
        uint64_t from;
        size_t first;
    };
    uint64_t m_base = 0;
    std::vector<Update> m_updates;
    std::vector<uint32_t> m_changed;
};
