#pragma once
// The lines the character list shows, in build order, with what a view needs
// to keep a sorted order of them up to date: which record each line stands
// for and which lines changed since the view last looked, so that it never
// compares every text again.
//
// A list of every character keeps no texts: entry i is made from record i's
// names when it is asked for, so that an open roster does not hold its names
// twice. Searches and filters, which list few, keep their entries.
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "CharacterRecord.h"
#include "RecordStore.h"

class DisplayList {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = DisplayEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = DisplayEntry;

        const_iterator(const DisplayList* list, size_t i) : m_list(list), m_i(i) {}
        DisplayEntry operator*() const { return (*m_list)[m_i]; }
        const_iterator& operator++() {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int) { return {m_list, m_i++}; }
        bool operator==(const const_iterator& o) const { return m_i == o.m_i; }
        bool operator!=(const const_iterator& o) const { return m_i != o.m_i; }

    private:
        const DisplayList* m_list;
        size_t m_i;
    };

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    size_t size() const { return m_complete ? m_count : m_entries.size(); }
    bool empty() const { return size() == 0; }
    // A copy of entry i; AppendText and Number give it without one.
    DisplayEntry operator[](size_t i) const;
    void AppendText(size_t i, std::string& out) const;
    // Asks for what AppendText(i) reads, ahead of a pass over many entries.
    void Prefetch(size_t i) const {
        if (m_complete && m_records && i < m_records->size()) m_records->PrefetchNames(i);
    }
    int32_t Number(size_t i) const;
    std::vector<DisplayEntry> Entries() const;
    operator std::vector<DisplayEntry>() const { return Entries(); }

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

    std::vector<DisplayEntry> m_entries;  // not kept for a complete list
    std::vector<uint32_t> m_sources;      // not kept for a complete list
    // A complete list's entries come from these records, which the roster
    // points it at whenever it hands the list out (the roster may have
    // moved since).
    mutable const RecordStore* m_records = nullptr;
    size_t m_count = 0;  // a complete list's entries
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
