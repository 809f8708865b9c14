// "Any Field": which characters a text finds, and where in their fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodePage.h"
#include "FieldSearch.h"
#include "Roster.h"
#include "TestUtil.h"

namespace {

using fieldsearch::Match;
using fieldsearch::Pattern;
using testutil::Rec;

// first, middle, last, nick, age, birthdate, eyes, hair, story, partner,
// gender, preference, race; then notes and ID.
std::vector<CharacterRecord> Characters() {
    return {
        Rec(1, {"Aldric", "", "Thorne", "n/a", "34", "", "Grey", "Black", "Ashfall", "n/a", "Male", "", "Human"},
            "Carries a glass\r\neye in his pocket.\r\nHates  the sea."),
        Rec(2, {"Mira", "", "Vell", "Wren", "19", "", "Green", "Red", "Ashfall", "Aldric", "Female", "", "Elf"},
            "Sings badly.\tWon't say why."),
        Rec(3, {"Zo\xEB", "", "\xC9tienne", "n/a", "27", "", "Blue", "", "Tides", "n/a", "Female", "", "Half-human"},
            "Caf\xE9 owner; hates glassware.", "ID-GLASS"),
        Rec(4, {"Oskar", "", "Brandt", "n/a", "51", "", "Brown", "Grey", "Tides", "n/a", "Male", "", "Dwarf"}, ""),
    };
}

// The numbers of the characters `text` finds.
std::vector<int32_t> Found(const RecordStore& store, const std::string& text) {
    const Pattern pattern(text);
    std::vector<uint32_t> found;
    EXPECT_TRUE(fieldsearch::Scan(pattern, store, 0, store.size(), found));
    std::vector<int32_t> numbers;
    for (uint32_t i : found) numbers.push_back(store.Number(i));
    return numbers;
}

struct Case {
    const char* what;
    std::string text;
    std::vector<int32_t> numbers;
};

class FieldSearchTable : public ::testing::TestWithParam<bool> {
protected:
    // The same characters as a file's reader keeps them (one block, lines
    // side by side) or as Add keeps them (a block each).
    RecordStore Store() {
        Roster roster;
        Fill(roster);
        return roster.CopyRecords();
    }
    void Fill(Roster& roster) {
        if (!GetParam()) {
            for (const CharacterRecord& r : Characters()) roster.AppendRecord(r);
            return;
        }
        Roster written;
        for (const CharacterRecord& r : Characters()) written.AppendRecord(r);
        written.SetFilePath(m_dir.File("a.tvkr"));
        EXPECT_EQ(written.Save(), SaveResult::Ok);
        roster.SetFilePath(m_dir.File("a.tvkr"));
        EXPECT_EQ(roster.Load(), LoadResult::Ok);
    }
    testutil::TempDir m_dir;
};

TEST_P(FieldSearchTable, FindsTheCharactersThatMentionTheText) {
    const Case cases[] = {
        {"a word in the notes", "glass", {1, 3}},
        {"a race", "Human", {1, 3}},
        {"a whole race, not a part of another word", "elf", {2}},
        {"part of a word", "ldri", {1, 2}},
        {"mixed case", "gLaSs EyE", {1}},
        {"accents kept: e is not \xE9", "cafe", {}},
        {"accented capital matches its small letter", "\xE9tienne", {3}},
        {"accented small letter matches its capital", "CAF\xC9", {3}},
        {"several spaces match one", "hates   the", {1}},
        {"a space matches several spaces", "hates the sea", {1}},
        {"a space matches a tab", "badly. won't", {2}},
        {"a space matches CR LF in the notes", "glass eye", {1}},
        {"a phrase found by its longest word, in the middle", "A GLASS eye in", {1}},
        {"words before the longest one must all be there", "a tin glass", {}},
        {"white space at either end is left out", "  \tThorne \r\n", {1}},
        {"no match", "dragon", {}},
        {"white space only looks for nothing", "  ", {}},
        {"the ID is not searched", "ID-GLASS", {}},
        {"a phrase never runs from one field into the next", "Thorne n/a", {}},
        {"nor from one character into the next", "the sea. Mira", {}},
        {"an apostrophe is a letter like any other", "won't", {2}},
    };
    const RecordStore store = Store();
    for (const Case& c : cases) EXPECT_EQ(Found(store, c.text), c.numbers) << c.what << ": \"" << c.text << '"';
}

// A search on another thread reads a copy of the records taken when it
// began, which shares them with the roster: changes to either side after
// that reach neither the other nor what the search finds.
TEST_P(FieldSearchTable, ACopyKeepsTheRecordsAsTheyWereWhenTaken) {
    Roster roster;
    Fill(roster);
    const RecordStore copy = roster.CopyRecords();
    roster.DropRecord(0);
    CharacterRecord mira = roster.GetRecord(0);
    mira.SetNotes("A glass of water.");
    roster.ReplaceRecord(mira, 0);
    roster.AppendRecord(Rec(4, {"Ivo", "", "Lind", "n/a", "40", "", "", "", "Tides", "n/a", "Male", "", "Human"}, "glass"));

    EXPECT_EQ(Found(copy, "glass"), (std::vector<int32_t>{1, 3}));
    ASSERT_EQ(copy.size(), 4u);
    EXPECT_EQ(copy.Field(1, RecordField::Notes), "Sings badly.\tWon't say why.");
    EXPECT_EQ(Found(roster.Store(), "glass"), (std::vector<int32_t>{1, 2, 4}));

    // Changed, emptied or moved from, a copy leaves the roster as it is.
    RecordStore other = roster.CopyRecords();
    other.Replace(1, mira);
    other.Erase(0);
    other.SetNumber(0, 7);
    RecordStore moved = std::move(other);
    EXPECT_TRUE(other.empty());
    other.Append(mira);
    EXPECT_EQ(Found(other, "water"), (std::vector<int32_t>{1}));
    moved.Clear();
    EXPECT_EQ(Found(roster.Store(), "glass"), (std::vector<int32_t>{1, 2, 4}));
    EXPECT_EQ(roster.Store().Number(1), 2);
    EXPECT_EQ(roster.Store().Field(1, RecordField::FirstName), "Zo\xEB");
}

INSTANTIATE_TEST_SUITE_P(ReadAndAdded, FieldSearchTable, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FromFile" : "Added"; });

TEST(FieldSearch, ListsEveryMatchOfAField) {
    Roster roster;
    for (const CharacterRecord& r : Characters()) roster.AppendRecord(r);
    const RecordStore store = roster.CopyRecords();
    std::vector<Match> matches;
    for (RecordField f : {RecordField::Notes, RecordField::Race, RecordField::FirstName})
        Pattern("h").MatchesIn(store.Field(0, f), f, matches);
    // "Carries a glass\r\neye in his pocket.\r\nHates  the sea.", "Human"
    const std::vector<std::pair<RecordField, size_t>> expected = {
        {RecordField::Notes, 24}, {RecordField::Notes, 37}, {RecordField::Notes, 45}, {RecordField::Race, 0}};
    ASSERT_EQ(matches.size(), expected.size());
    for (size_t i = 0; i < matches.size(); ++i) {
        EXPECT_EQ(matches[i].field, expected[i].first) << i;
        EXPECT_EQ(matches[i].begin, expected[i].second) << i;
        EXPECT_EQ(matches[i].end, expected[i].second + 1) << i;
    }
    // A phrase's match covers the white space between its words.
    Match m{};
    ASSERT_TRUE(Pattern("glass eye").Find(store.Field(0, RecordField::Notes), 0, m));
    EXPECT_EQ(m.begin, 10u);
    EXPECT_EQ(m.end, 20u);
}

// Every letter matches exactly the bytes the case table folds alike, in
// whatever spelling it is typed and stored: the scan's sixteen-at-a-time
// pass and the letter-by-letter one must agree for every byte.
TEST(FieldSearch, EveryByteMatchesWhatTheCaseTableFoldsAlike) {
    for (int typed = 1; typed < 256; ++typed) {
        const auto t = static_cast<unsigned char>(typed);
        if (t == ' ' || t == '\t' || t == '\r' || t == '\n') continue;
        const Pattern pattern(std::string(1, static_cast<char>(t)));
        for (int stored = 1; stored < 256; ++stored) {
            if (stored == (t == 1 ? 2 : 1)) continue;  // the filler
            const auto s = static_cast<unsigned char>(stored);
            const bool same = cp1252::ToLower(t) == cp1252::ToLower(s);
            // Long enough for the wide pass, with the byte near its end.
            std::string text(40, t == 1 ? '\x02' : '\x01');
            text[33] = static_cast<char>(s);
            Match m{};
            ASSERT_EQ(pattern.Find(text, 0, m), same) << typed << " in " << stored;
            if (same) {
                EXPECT_EQ(m.begin, 33u);
            }
        }
    }
}

TEST(FieldSearch, ContentVersionFollowsEveryFieldButListsOnlyNames) {
    Roster roster;
    for (const CharacterRecord& r : Characters()) roster.AppendRecord(r);
    const uint64_t before = roster.ContentVersion();
    CharacterRecord r = roster.GetRecord(3);
    r.SetNotes("Keeps bees.");
    roster.ReplaceRecord(r, 3);
    EXPECT_NE(roster.ContentVersion(), before);

    // The list of what was found keeps the name form of the display mode.
    roster.m_displayMode = kSearchFirstName;
    roster.ListRecords({0, 3}, 0);
    ASSERT_EQ(roster.DisplayList().size(), 2u);
    EXPECT_EQ(roster.DisplayList()[1].m_text, "Oskar, Brandt");
    roster.ListRecords({0, 3, 2}, 2);
    ASSERT_EQ(roster.DisplayList().size(), 3u);
    EXPECT_EQ(roster.DisplayList()[2].m_number, 3);
    roster.ListRecords({}, 0);
    EXPECT_TRUE(roster.DisplayList().empty());
}

}  // namespace
