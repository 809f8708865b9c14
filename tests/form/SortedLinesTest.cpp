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

std::vector<std::string> Shown(SortedLines& order, const DisplayList& list) {
    std::vector<uint32_t> rows;
    order.Show(list, rows);
    std::vector<std::string> lines;
    for (uint32_t row : rows) lines.push_back(std::to_string(order.Lines()[row].number) + " " + order.Lines()[row].text);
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

TEST(SortedLines, KeysIgnoreCaseAndApostrophesAndShortKeysComeFirst) {
    EXPECT_EQ(SortedLines::CompareKeys("O'Neil", "oneil"), 0);
    EXPECT_LT(SortedLines::CompareKeys("Oneal", "O'Neil"), 0);
    EXPECT_LT(SortedLines::CompareKeys("Ann", "Ann, Bo"), 0);
    EXPECT_GT(SortedLines::CompareKeys("\xc9mile", "Zed"), 0);  // by code-page byte
    EXPECT_EQ(SortedLines::CompareKeys("''", ""), 0);
}

}  // namespace
