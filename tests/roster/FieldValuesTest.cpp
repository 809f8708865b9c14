// Field values the program reads a meaning into: "n/a" split over two fields,
// and three names that join to a given full name.
#include <gtest/gtest.h>

#include <string_view>

#include "FieldValues.h"

TEST(FieldValues, JoinedNotApplicableInEitherCaseOnly) {
    struct Case {
        std::string_view a, b;
        bool na;
    };
    const Case cases[] = {
        {"n/a", "", true}, {"", "N/A", true}, {"n/", "a", true},  {"N", "/A", true},
        {"n/", "A", false},  // mixed case is a name like any other
        {"N/a", "", false}, {"n/a", "x", false}, {"x", "n/a", false}, {"", "", false}, {"n", "a", false},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinedIsNotApplicable(c.a, c.b), c.na) << '"' << c.a << "\" + \"" << c.b << '"';
}

TEST(FieldValues, FullNameIsTheThreeNamesJoinedByOneBlankEach) {
    struct Case {
        std::string_view first, middle, last, joined;
        bool is;
    };
    const Case cases[] = {
        {"Orlan", "Wyeth", "Tarrow", "Orlan Wyeth Tarrow", true},
        {"A B", "C", "D", "A B C D", true},  // a blank inside a name is the join's own
        {"", "", "", "  ", true},
        // A blank moved from one name to another changes the join.
        {"Orlan Wyeth", "", "Tarrow", "Orlan Wyeth Tarrow", false},
        {"Orlan", "Wyeth Tarrow", "", "Orlan Wyeth Tarrow", false},
        {"Orlan", "", "Wyeth Tarrow", "Orlan Wyeth Tarrow", false},
        {"Orlan ", "Wyeth", "Tarrow", "Orlan Wyeth Tarrow", false},
        {"orlan", "Wyeth", "Tarrow", "Orlan Wyeth Tarrow", false},
        {"Orlan", "Wyeth", "Tarro", "Orlan Wyeth Tarrow", false},
        {"Orlan", "Wyeth", "Tarrows", "Orlan Wyeth Tarrow", false},
        {"Orlan", "Wyeth", "Tarrow", "Orlan-Wyeth-Tarrow", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FullNameIs(c.first, c.middle, c.last, c.joined), c.is)
            << '"' << c.first << "\" \"" << c.middle << "\" \"" << c.last << '"';
    }
}
