#pragma once
// Search of every field the form shows for a piece of text ("Any Field"):
// letters compare as the name search compares them (the Windows-1252 case
// table, accents kept), and white space in the text matches any run of white
// space in a field, so that a phrase is found across the line breaks of the
// notes.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CharacterRecord.h"
#include "RecordStore.h"

namespace fieldsearch {

// The fields searched: every field but the ID, which the form does not show.
inline constexpr RecordField kSearchedFields[] = {
    RecordField::FirstName, RecordField::MiddleName, RecordField::LastName,      RecordField::NickName,
    RecordField::Age,       RecordField::Birthdate,  RecordField::EyeColor,      RecordField::HairColor,
    RecordField::OriginalStory, RecordField::Partner, RecordField::Gender,       RecordField::Preference,
    RecordField::Race,      RecordField::Notes};

// One match: bytes [begin, end) of a field.
struct Match {
    RecordField field;
    size_t begin;
    size_t end;
};

class Pattern {
public:
    // `text` in Windows-1252. White space at either end is left out (a text
    // of white space only looks for nothing); inside, any run of it stands
    // for any run of spaces, tabs, CRs and LFs.
    explicit Pattern(std::string_view text = {});

    bool Empty() const { return m_words.empty(); }
    // The first match in `text` that begins at or after `from`.
    bool Find(std::string_view text, size_t from, Match& match) const;
    // Record `index` has a match in one of the searched fields.
    bool Matches(const RecordStore& store, size_t index) const;
    // Every match in `text`, the text of `field`, from its start; matches do
    // not overlap.
    void MatchesIn(std::string_view text, RecordField field, std::vector<Match>& out) const;
    // The records from `from` (before `to`) that one stretch of bytes holds,
    // at most kRun: appends those that match to `found`, and returns how
    // many it looked at.
    static constexpr size_t kRun = 256;
    size_t ScanRun(const RecordStore& store, size_t from, size_t to, std::vector<uint32_t>& found) const;

private:
    // The first place in [p, end) where the anchor word may begin.
    const char* NextCandidate(const char* p, const char* end) const;
    // The end of a match whose anchor word begins at `p`, or null; `begin`
    // gets where the match begins (not before `text`).
    const char* MatchAround(const char* text, const char* p, const char* end, const char*& begin) const;
    bool FirstInField(const RecordStore& store, size_t index, const char* begin, const char* end) const;

    std::vector<std::string> m_words;  // lower-cased, in order
    // The word looked for first: the longest, as the rarest (of "the moon",
    // "moon"); the others are compared around it.
    size_t m_anchor = 0;
    // The bytes that lower-case to the anchor's first and last byte.
    unsigned char m_first[2] = {};
    unsigned char m_last[2] = {};
    size_t m_lastAt = 0;  // where the last byte lies in the anchor
};

// Appends to `found` the records of [from, to) that match. Returns false,
// with what was found so far, as soon as `stop` is set (it is looked at every
// few hundred records, at most Pattern::kRun).
bool Scan(const Pattern& pattern, const RecordStore& store, size_t from, size_t to, std::vector<uint32_t>& found,
          const std::atomic<bool>* stop = nullptr);
// The same for the records `among[from]` to `among[to - 1]` (ascending): a
// search for a text that adds to one just made need look only at what that
// found.
bool ScanAmong(const Pattern& pattern, const RecordStore& store, const std::vector<uint32_t>& among, size_t from,
               size_t to, std::vector<uint32_t>& found, const std::atomic<bool>* stop = nullptr);

}  // namespace fieldsearch
