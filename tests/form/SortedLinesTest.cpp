// The character list's order, kept from fill to fill: after any change of
// the roster and for any list the roster builds, it is the order of sorting
// the lines afresh, ties in the list's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "CodePage.h"
#include "Roster.h"
#include "form/SortedLines.h"

namespace {

std::vector<std::string> SortedAfresh(const DisplayList& list) {
    std::vector<DisplayEntry> entries = list.Entries();
    std::stable_sort(entries.begin(), entries.end(), [](const DisplayEntry& a, const DisplayEntry& b) {
        return cp1252::ListSortKey(a.m_text) < cp1252::ListSortKey(b.m_text);
    });
    std::vector<std::string> lines;
    for (const DisplayEntry& e : entries) lines.push_back(std::to_string(e.m_number) + " " + e.m_text);
    return lines;
}

// The rows shown, each of which must be found back from its line.
std::vector<std::string> Shown(SortedLines& order, const DisplayList& list) {
    order.Show(list);
    std::vector<std::string> lines;
    for (size_t row = 0; row < order.RowCount(); ++row) {
        const uint32_t line = order.RowLine(row);
        EXPECT_EQ(order.RowOf(line), static_cast<int64_t>(row)) << "row " << row;
        lines.push_back(std::to_string(order.Lines()[line].number) + " " + order.Lines()[line].text);
    }
    return lines;
}

CharacterRecord Person(std::mt19937& rng, int32_t number) {
    // Few names, so that many lines tie; case and apostrophes that do not count.
    static const char* const names[] = {"ann", "Ann", "A'nn", "bo", "BO", "\xc9mile", "emile", "", "n/a", "Ann-Marie"};
    CharacterRecord c;
    c.SetFirstName(names[rng() % std::size(names)]);
    c.SetLastName(names[rng() % std::size(names)]);
    c.SetNickName(names[rng() % std::size(names)]);
    c.SetOriginalStory(rng() % 2 ? "Sea" : "Sky");
    c.SetNumber(number);
    return c;
}

TEST(SortedLines, AnyListInTheOrderOfSortingItAfresh) {
    std::mt19937 rng(23);
    Roster r;
    SortedLines order;  // kept across the steps, as the list box keeps it
    for (int step = 0; step < 500; ++step) {
        const size_t n = r.RecordCount();
        switch (rng() % 6) {
            case 0:
            case 1: r.AppendRecord(Person(rng, static_cast<int32_t>(n + 1))); break;
            case 2:
                if (n) r.ReplaceRecord(Person(rng, static_cast<int32_t>(rng() % n + 1)), rng() % n);
                break;
            case 3:
                if (n) r.RemoveRecord(rng() % n);
                break;
            default: break;
        }
        switch (rng() % 6) {
            case 0: r.BuildFirstLast(); break;
            case 1: r.BuildNickLast(); break;
            case 2: r.SearchByName(rng() % 2 ? "a" : "bo"); break;
            case 3: r.FilterByStory(rng() % 2 ? "Sky,Sea," : "sea", true); break;
            default: r.BuildLastFirst(); break;
        }
        ASSERT_EQ(Shown(order, r.DisplayList()), SortedAfresh(r.DisplayList())) << "step " << step;

        // The lines of a number, found without looking at every line where
        // numbers are positions: the same as looking at every line.
        const int32_t number = static_cast<int32_t>(rng() % (n + 2));
        std::vector<uint32_t> found, expected;
        order.LinesOf(number, found);
        for (uint32_t i = 0; i < order.Lines().size(); ++i) {
            if (order.Lines()[i].number == number) expected.push_back(i);
        }
        ASSERT_EQ(found, expected) << "step " << step << " number " << number;
    }
}

// Names renamed over and over, long enough that the kept texts are laid out
// again many times: the lines stay those of sorting afresh.
TEST(SortedLines, ManyRenamesKeepTextsAndOrder) {
    std::mt19937 rng(7);
    Roster r;
    for (int i = 0; i < 40; ++i) r.AppendRecord(Person(rng, i + 1));
    SortedLines order;
    r.BuildLastFirst();
    Shown(order, r.DisplayList());
    for (int step = 0; step < 1500; ++step) {
        const size_t index = rng() % r.RecordCount();
        CharacterRecord c = r.GetRecord(index);
        c.SetLastName(std::string(20 + rng() % 40, static_cast<char>('a' + rng() % 26)) + std::to_string(step));
        r.ReplaceRecord(c, index);
        r.BuildLastFirst();
        ASSERT_EQ(Shown(order, r.DisplayList()), SortedAfresh(r.DisplayList())) << "step " << step;
    }
}

// A name search's records shown straight from the kept order of everyone:
// the rows of sorting the search's own list afresh, for broad and narrow
// keys, in each name form, after changes; each row found back from its line.
TEST(SortedLines, FoundRecordsShowAsTheirListSortedAfresh) {
    std::mt19937 rng(41);
    Roster r;
    for (int i = 0; i < 1500; ++i) r.AppendRecord(Person(rng, i + 1));
    SortedLines order;
    const char* const keys[] = {"a", "an", "AnnAnn", "bo", "\xc9", "n/", "ann-m", "b o,", "a'"};
    // The search's rows against its own list sorted afresh, each row found
    // back from its line, and a line not found has no row.
    const auto ShowsAsSortedAfresh = [&](const std::string& key, int step) {
        r.SearchByName(key);
        const Roster::Found found = r.FoundRecords();
        ASSERT_NE(found.bits, nullptr) << key;
        const size_t count = r.ListedCount();
        ASSERT_TRUE(order.ShowFound(found.form, found.version, *found.bits)) << key;
        ASSERT_EQ(order.RowCount(), count);
        std::vector<std::string> lines;
        for (size_t row = 0; row < order.RowCount(); ++row) {
            const uint32_t line = order.RowLine(row);
            ASSERT_EQ(order.RowOf(line), static_cast<int64_t>(row)) << key << " row " << row;
            lines.push_back(std::to_string(order.Lines()[line].number) + " " + order.Lines()[line].text);
        }
        EXPECT_EQ(r.DisplayList().size(), count);  // the entries, made when asked for
        ASSERT_EQ(lines, SortedAfresh(r.DisplayList())) << "step " << step << " key " << key;
        if (count < order.Lines().size()) {
            std::vector<bool> shown(order.Lines().size());
            for (size_t row = 0; row < count; ++row) shown[order.RowLine(row)] = true;
            const uint32_t other = static_cast<uint32_t>(std::find(shown.begin(), shown.end(), false) - shown.begin());
            EXPECT_EQ(order.RowOf(other), -1);
        }
    };
    for (int step = 0; step < 40; ++step) {
        if (step % 4 == 3) r.ReplaceRecord(Person(rng, static_cast<int32_t>(rng() % 1500 + 1)), rng() % 1500);
        const int32_t mode = static_cast<int32_t>(rng() % 3);
        r.m_displayMode = mode;
        if (mode == kSearchFirstName) r.BuildFirstLast();
        if (mode == kSearchLastName) r.BuildLastFirst();
        if (mode == kSearchNickName) r.BuildNickLast();
        order.Show(r.DisplayList());  // the view shows everyone first

        const std::string key = keys[rng() % std::size(keys)];
        ShowsAsSortedAfresh(key, step);
    }
    // A few found right after a change (as when a character is saved and
    // the list shows it): found in the order without the place of every line.
    r.m_displayMode = kSearchLastName;
    for (uint32_t i = 0; i < 3; ++i) {
        CharacterRecord c = Person(rng, static_cast<int32_t>(100 * i + 1));
        c.SetLastName("Zed");
        c.SetFirstName(std::string(1, static_cast<char>('c' - i)));
        r.ReplaceRecord(c, 100 * i);
    }
    r.BuildLastFirst();
    order.Show(r.DisplayList());
    ShowsAsSortedAfresh("zed", -1);
    ASSERT_EQ(order.RowCount(), 3u);

    // An order of everyone that is not the roster's now is not used.
    r.SearchByName("a");
    r.ReplaceRecord(Person(rng, 1), 0);
    r.SearchByName("a");
    EXPECT_FALSE(order.ShowFound(r.FoundRecords().form, r.FoundRecords().version, *r.FoundRecords().bits));
}

// A list of everyone large enough to be sorted in two halves at once, with
// many lines alike in their first key bytes (past the sixteenth too) or in
// whole: the order is that of sorting it afresh, ties in the list's order
// across the halves too.
TEST(SortedLines, LargeListOfEveryoneInTheOrderOfSortingItAfresh) {
    std::mt19937 rng(5);
    Roster r;
    for (int i = 0; i < 70000; ++i) {
        CharacterRecord c = Person(rng, i + 1);
        if (i % 3 == 0) c.SetLastName("Anderson-" + std::to_string(rng() % 50));
        if (i % 3 == 1) c.SetLastName(rng() % 2 ? "Featherstonehaugh" : "Feather'stonehaugh");
        r.AppendRecord(c);
    }
    SortedLines order;
    for (auto build : {&Roster::BuildLastFirst, &Roster::BuildFirstLast, &Roster::BuildNickLast}) {
        (r.*build)();
        ASSERT_EQ(Shown(order, r.DisplayList()), SortedAfresh(r.DisplayList()));
    }
}

TEST(SortedLines, KeysIgnoreCaseAndApostrophesAndShortKeysComeFirst) {
    EXPECT_EQ(SortedLines::CompareKeys("O'Neil", "oneil"), 0);
    EXPECT_LT(SortedLines::CompareKeys("Oneal", "O'Neil"), 0);
    EXPECT_LT(SortedLines::CompareKeys("Ann", "Ann, Bo"), 0);
    EXPECT_GT(SortedLines::CompareKeys("\xc9mile", "Zed"), 0);  // by code-page byte
    EXPECT_EQ(SortedLines::CompareKeys("''", ""), 0);
}

}  // namespace
