// The display list: name forms, search as you type, story filter, stories
// offered, sort and look-up.
#include <gtest/gtest.h>

#include <random>

#include "CodePage.h"
#include "Roster.h"
#include "TestUtil.h"

using testutil::Rec;

namespace {

// Sets only the first, last and nick names and an optional story. The number 0 is replaced by
// Make.
CharacterRecord Person(const std::string& first, const std::string& last, const std::string& nick,
                       const std::string& story = "") {
    CharacterRecord r = Rec(0, {first, "", last, nick});
    r.SetOriginalStory(story);
    return r;
}

Roster Make(const std::vector<CharacterRecord>& people) {
    Roster r;
    // Each person is taken by value, so the number is set on the copy. Records are numbered from 1
    // in list order.
    for (CharacterRecord p : people) {
        p.SetNumber(static_cast<int32_t>(r.RecordCount() + 1));
        r.AppendRecord(p);
    }
    return r;
}

std::vector<std::string> Texts(const Roster& r) {
    std::vector<std::string> texts;
    for (const DisplayEntry& e : r.DisplayList()) texts.push_back(e.m_text);
    return texts;
}

TEST(RosterDisplay, NameFormsAndNickRule) {
    Roster r = Make({Person("Ann", "Lee", "n/a"), Person("Bo", "Kim", ""), Person("Cy", "Orr", "N/a"),
                     Person("Di", "Poe", "N/A"), Person("Ed", "Roe", "Eddie")});
    // The nick form uses the nickname unless it is empty, "n/a" or "N/A", and then falls back to
    // the first name. The mixed-case "N/a" is kept as a nickname.
    r.BuildNickLast();
    EXPECT_EQ(Texts(r), (std::vector<std::string>{"Ann, Lee", "Bo, Kim", "N/a, Orr", "Di, Poe", "Eddie, Roe"}));
    r.BuildFirstLast();
    EXPECT_EQ(Texts(r)[4], "Ed, Roe");
    r.BuildLastFirst();
    EXPECT_EQ(Texts(r)[4], "Roe, Ed");
    // Entries carry the record number, and building a list also writes the display text into each
    // record.
    EXPECT_EQ(r.DisplayList()[4].m_number, 5);
    EXPECT_EQ(r.Records()[4].GetDisplayName(), "Roe, Ed");
}

TEST(RosterDisplay, ReplaceKeepsDisplayNameUntilRebuilt) {
    Roster r = Make({Person("Ann", "Lee", "")});
    r.BuildLastFirst();
    CharacterRecord changed = Person("Bea", "Fox", "");
    changed.SetNumber(1);
    changed.SetId("X1");
    // ReplaceRecord takes the new fields and ID, but the display name stored in the record stays
    // the old one until a Build call.
    r.ReplaceRecord(changed, 0);
    EXPECT_EQ(r.Records()[0].GetFirstName(), "Bea");
    EXPECT_EQ(r.Records()[0].GetId(), "X1");
    EXPECT_EQ(r.Records()[0].GetDisplayName(), "Lee, Ann");
}

TEST(RosterDisplay, SearchByName) {
    // Eight characters, chosen so that each search form below has a case that hits it.
    const Roster base = Make({
        Person("John", "Smith", "Jack"),     // 1
        Person("Smita", "Rao", ""),          // 2
        Person("Bob", "Hill", "Smiley"),     // 3
        Person("Smith", "John", ""),         // 4
        Person("Ann", "", "n/a"),            // 5: "n/a" alone is no nick key
        Person("Ann", "Lee", "n/a"),         // 6: "n/aLee" is
        Person("Mary Jo", "O'Neil", ""),     // 7
        Person("Zo\xeb", "\xc9" "CLAIR", ""), // 8
    });
    // What a search with no match shows: every record, last name first. Record 5 has an empty last
    // name, so it shows as ", Ann".
    const std::vector<std::string> all = {"Smith, John", "Rao, Smita", "Hill, Bob", "John, Smith", ", Ann",
                                          "Lee, Ann", "O'Neil, Mary Jo", "\xc9" "CLAIR, Zo\xeb"};
    struct Case {
        int mode;
        const char* text;
        std::vector<std::string> shown;
    };
    // The search ignores case, spaces and commas in the typed text. It matches a single name, or
    // two run together: last then first, first then last, or nick then last. "jacksm" hits only
    // through nick plus last. "mary jo" finds nobody, because the stored "Mary Jo" keeps its
    // space. Text reduced to nothing lists everyone in the mode's own form.
    const Case cases[] = {
        {kSearchLastName, "smi", {"Smith, John", "Rao, Smita", "Hill, Bob", "John, Smith"}},
        {kSearchLastName, "SMI", {"Smith, John", "Rao, Smita", "Hill, Bob", "John, Smith"}},
        {kSearchFirstName, "smi", {"John, Smith", "Smita, Rao", "Bob, Hill", "Smith, John"}},
        {kSearchNickName, "smi", {"Jack, Smith", "Smita, Rao", "Smiley, Hill", "Smith, John"}},
        {kSearchLastName, "john smith", {"Smith, John", "John, Smith"}},
        {kSearchLastName, "john,smith", {"Smith, John", "John, Smith"}},
        {kSearchLastName, "JohnSmith", {"Smith, John", "John, Smith"}},
        {kSearchLastName, "jacksm", {"Smith, John"}},
        {kSearchLastName, "smithj", {"Smith, John", "John, Smith"}},
        {kSearchLastName, "n/a", {"Lee, Ann"}},
        {kSearchLastName, "\xe9" "cl", {"\xc9" "CLAIR, Zo\xeb"}},
        {kSearchLastName, "mary", {"O'Neil, Mary Jo"}},
        {kSearchLastName, "o'n", {"O'Neil, Mary Jo"}},
        // Nobody matches: every character, always last name first.
        {kSearchLastName, "mary jo", all},
        {kSearchFirstName, "zzz", all},
        {kSearchNickName, "smithjohnx", all},
        // Nothing left after spaces and commas: everyone matches.
        {kSearchLastName, " , ,", all},
        {kSearchFirstName, "", {"John, Smith", "Smita, Rao", "Bob, Hill", "Smith, John", "Ann, ", "Ann, Lee",
                                "Mary Jo, O'Neil", "Zo\xeb, \xc9" "CLAIR"}},
    };
    for (const Case& c : cases) {
        // Each case starts from a copy of the base roster, since a search rebuilds the list.
        Roster r = base;
        r.m_displayMode = c.mode;
        r.SearchByName(c.text);
        EXPECT_EQ(Texts(r), c.shown) << "mode " << c.mode << " text '" << c.text << "'";
    }
}

TEST(RosterDisplay, SearchNumbersEntriesAndStoresDisplayNames) {
    Roster r = Make({Person("Ann", "Lee", ""), Person("Bo", "Smith", "")});
    // The mode is left as constructed, and the result comes out last name first.
    r.SearchByName("smi");
    ASSERT_EQ(r.DisplayList().size(), 1u);
    // The entry keeps the record's number, 2, not its place in the list.
    EXPECT_EQ(r.DisplayList()[0].m_number, 2);
    EXPECT_EQ(r.Records()[1].GetDisplayName(), "Smith, Bo");
}

TEST(RosterDisplay, FilterByStoryAndStoriesOffered) {
    const Roster base = Make({Person("A", "One", "", "Dragon Tale"), Person("B", "Two", "", "Sea Song"),
                              Person("C", "Three", "", "dragon tale"), Person("D", "Four", "", "N/A"),
                              Person("E", "Five", "", ""), Person("F", "Six", "", "DRAGON TALE"),
                              Person("G", "Seven", "", "n/A"), Person("H", "Eight", "", "\xc9t\xe9")});
    // The stories offered are the first spelling of each, compared without regard to case. "n/a"
    // in any case is left out, but the empty story is kept.
    EXPECT_EQ(base.CollectStories(), (std::vector<std::string>{"Dragon Tale", "Sea Song", "", "\xc9t\xe9"}));

    struct Case {
        const char* text;
        bool several;
        std::vector<std::string> shown;
    };
    // With several set, the text is split at commas, and only pieces followed by a comma count.
    // Matches come story by story in that order. Without it, the whole text is one story.
    // Comparison ignores case through the code page, so 0xE9 and 0xC9 match.
    const Case cases[] = {
        {"Dragon Tale", false, {"One, A", "Three, C", "Six, F"}},
        {"Sea Song,Dragon Tale,", true, {"Two, B", "One, A", "Three, C", "Six, F"}},
        {"Sea Song,Dragon Tale", true, {"Two, B"}},  // text after the last comma is dropped
        {"Dragon Tale,", false, {}},                  // one story, commas and all
        {",", true, {"Five, E"}},
        {"", false, {"Five, E"}},
        {"", true, {}},
        {"n/a", false, {"Four, D", "Seven, G"}},
        {"\xe9T\xc9", false, {"Eight, H"}},
        {"Nothing", false, {}},
    };
    for (const Case& c : cases) {
        Roster r = base;
        r.FilterByStory(c.text, c.several);
        EXPECT_EQ(Texts(r), c.shown) << "'" << c.text << "' several=" << c.several;
    }
}

TEST(RosterDisplay, FindDisplayEntry) {
    Roster r = Make({Person("Ann", "Lee", ""), Person("Bo", "Kim", ""), Person("Ann", "Lee", "")});
    r.BuildLastFirst();
    // Only an exact, case-sensitive match on the whole text counts, and the first such index is
    // returned. A miss returns the list size, 3 here.
    EXPECT_EQ(r.FindDisplayEntry("Lee, Ann"), 0u);  // the first of two equal texts
    EXPECT_EQ(r.FindDisplayEntry("Kim, Bo"), 1u);
    EXPECT_EQ(r.FindDisplayEntry("kim, bo"), 3u);
    EXPECT_EQ(r.FindDisplayEntry("Kim, B"), 3u);
    EXPECT_EQ(r.FindDisplayEntry(""), 3u);
}

// The list's classic exchange sort, done the slow way.
std::vector<DisplayEntry> ExchangeSort(std::vector<DisplayEntry> list) {
    // The key is lower-cased through the code page with apostrophes dropped. Keys compare as byte
    // strings, so 0xC9 (0xE9 once lowered) sorts after every ASCII letter.
    auto key = [](const std::string& text) {
        std::string k;
        for (unsigned char c : text) {
            if (c != '\'') k.push_back(static_cast<char>(cp1252::ToLower(c)));
        }
        return k;
    };
    // Each position is swapped with any later entry whose key is smaller. This can reverse the
    // order of entries with equal keys.
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        for (size_t j = i + 1; j < list.size(); ++j) {
            if (key(list[i].m_text) > key(list[j].m_text)) std::swap(list[i], list[j]);
        }
    }
    return list;
}

Roster WithList(const std::vector<std::string>& texts) {
    std::vector<CharacterRecord> people;
    // The first name is empty, so BuildFirstLast gives ", " followed by the text.
    for (const std::string& t : texts) people.push_back(Person("", t, ""));
    Roster r = Make(people);
    r.BuildFirstLast();  // texts are ", " + last name
    return r;
}

TEST(RosterDisplay, SortOrdersByKeyIgnoringCaseAndApostrophes) {
    Roster r = WithList({"Onf, Cy", "O'Neil, Ann", "Oneal, Bo", "Ab", "A", "\xc9mile", "Emile", "Zed"});
    r.SortDisplayList();
    std::vector<std::string> texts;
    for (const DisplayEntry& e : r.DisplayList()) texts.push_back(e.m_text.substr(2));
    // "Oneal" comes before "O'Neil", whose key is "oneil". The lowered 0xC9 is above every ASCII
    // letter, so that name comes last, after "Zed".
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "Ab", "Emile", "Oneal, Bo", "O'Neil, Ann", "Onf, Cy", "Zed",
                                               "\xc9mile"}));
    // "A" was the fifth record, and its number moved with it.
    EXPECT_EQ(r.DisplayList()[0].m_number, 5);  // numbers travel with their texts
}

// Entries whose keys are equal end where the exchange sort leaves them, for
// lists full of such ties.
TEST(RosterDisplay, SortLeavesTiesWhereTheExchangeSortDoes) {
    // A fixed seed, so the lists are the same on every run.
    std::mt19937 rng(7);
    const std::vector<std::string> words = {"a", "A", "'a", "b", "B'", "c", "ab", "aB", "b'a"};
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> texts;
        const int n = 1 + static_cast<int>(rng() % 40);
        // Even rounds draw only from the first four words, three of which share the key "a", so
        // the lists are full of ties.
        for (int i = 0; i < n; ++i) texts.push_back(words[rng() % (round % 2 ? words.size() : 4)]);
        Roster r = WithList(texts);
        const std::vector<DisplayEntry> expected = ExchangeSort(r.DisplayList());
        r.SortDisplayList();
        ASSERT_EQ(r.DisplayList().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            // Record numbers tell entries with equal keys apart, so they show where each tie ended
            // up.
            ASSERT_EQ(r.DisplayList()[i].m_number, expected[i].m_number) << "round " << round << " at " << i;
        }
    }
}

TEST(RosterDisplay, SetFilePathResetsAccessCode) {
    Roster r;
    r.m_accessCode = "typed";
    r.SetFilePath("/tmp/x.tvkr");
    // SetFilePath replaces the typed code with this fixed one and keeps the path.
    EXPECT_EQ(r.m_accessCode, "KM5180274936");
    EXPECT_EQ(r.GetFilePath(), "/tmp/x.tvkr");
}

}  // namespace
