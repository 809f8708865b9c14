#pragma once
// "Any Field": what the search box's text found in every field, listed in the
// name form the list had. A large roster is searched on another thread (see
// the view), which hands over what it finds in batches; the roster must not
// change while a batch is listed, or the batch is dropped and the search
// begins again.
#include <cstdint>
#include <string>
#include <vector>

#include "FieldSearch.h"
#include "Roster.h"

class AnyFieldSearch {
public:
    // Starts a search for `text` (Windows-1252) of `roster`: the list is
    // empty until something is found. A text of white space only lists
    // everyone, as an empty box does. A new generation each time, which a
    // batch found by an earlier search does not have.
    // A text searched for a moment ago, on the roster as it is now, is found
    // at once (Done). With `among`, when `text` adds to such a text, *among
    // gets what that search found: only those can match; else it is empty
    // and every record has to be searched.
    uint64_t Begin(const std::string& text, Roster& roster, std::vector<uint32_t>* among = nullptr);
    // Adds records found by search `generation` (ascending, after those found
    // so far) and lists them all, as marks: no line is made or sorted, so a
    // batch of any size lists within a frame. False, listing nothing, when the batch is of
    // another search or the roster changed since the search began.
    bool Add(uint64_t generation, const std::vector<uint32_t>& found, Roster& roster);
    // Keeps a batch of search `generation` (false when it is of another
    // search) for ListQueued, which lists it a part at a time.
    bool Queue(uint64_t generation, const std::vector<uint32_t>& found, bool done);
    // Lists up to `most` queued records (and ends the search after the last
    // batch); true when some are still queued.
    bool ListQueued(Roster& roster, size_t most);
    bool HasQueued() const { return m_queueAt < m_queue.size() || (m_queueDone && !m_done); }
    // Searches the whole roster at once.
    void SearchAll(const std::string& text, Roster& roster);
    // Every record has been looked at.
    void Finish() { m_done = true; }

    bool Done() const { return m_done; }
    uint64_t Generation() const { return m_generation; }
    const fieldsearch::Pattern& Pattern() const { return m_pattern; }
    const std::string& Text() const { return m_text; }
    const std::vector<uint32_t>& Found() const { return m_found; }
    // The roster has changed since the search began: what it found may no
    // longer hold.
    bool Stale(const Roster& roster) const { return roster.ContentVersion() != m_version; }
    // The search looks for something (the text is not blank).
    bool Active() const { return !m_pattern.Empty(); }
    // Finished, with nothing found.
    bool FoundNothing() const { return Active() && m_done && m_found.empty(); }

private:
    struct Earlier {
        std::string text;
        std::vector<uint32_t> found;
    };
    void Remember(const std::string& next, const Roster& roster);
    const Earlier* Closest(const std::string& text) const;
    static bool StartsWith(const std::string& text, const std::string& start);

    std::string m_text;
    fieldsearch::Pattern m_pattern;
    std::vector<uint32_t> m_found;
    std::vector<uint64_t> m_marked;  // m_found, one bit each, as the roster lists them
    uint64_t m_generation = 0;
    uint64_t m_version = 0;
    bool m_done = true;
    std::vector<uint32_t> m_queue;  // found, not listed yet from m_queueAt on
    size_t m_queueAt = 0;
    bool m_queueDone = false;  // the last batch is in the queue
    std::vector<Earlier> m_earlier;  // searches finished on the roster at m_earlierVersion
    uint64_t m_earlierVersion = 0;
};
