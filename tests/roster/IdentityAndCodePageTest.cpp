/*
 * Tests the Windows-1252 helpers and AuthorIdentity. The case checks pair upper- and lower-case
 * bytes in both directions and leave every other byte as it is. The Unicode checks map each byte
 * to a code point and back again. The identity checks build an upper-cased prefix of up to five
 * characters from a name, and form IDs from that prefix and a running number.
 */
#include <gtest/gtest.h>

#include "AuthorIdentity.h"
#include "CodePage.h"

namespace {

TEST(CodePage, CaseTable) {
    struct Pair {
        unsigned char upper, lower;
    };
    // Each pair is checked in both directions, covering ASCII letters, the letters above 0x7F and
    // the ends of the 0xC0 block.
    const Pair pairs[] = {{'A', 'a'}, {'Z', 'z'}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E},
                          {0x9F, 0xFF}, {0xC0, 0xE0}, {0xD6, 0xF6}, {0xD8, 0xF8}, {0xDE, 0xFE}};
    for (const Pair& p : pairs) {
        EXPECT_EQ(cp1252::ToLower(p.upper), p.lower) << int(p.upper);
        EXPECT_EQ(cp1252::ToUpper(p.lower), p.upper) << int(p.lower);
    }
    // Not letters, or letters without a partner in the code page.
    const int others[] = {'@', '[', '`', '{', '1', '\'', 0xD7, 0xF7, 0xDF, 0xB5, 0xAA, 0x83};
    // Bytes that are not letters, or that are letters without a partner such as 0xDF and 0xB5, map
    // to themselves in both directions.
    for (int c : others) {
        EXPECT_EQ(cp1252::ToLower(static_cast<unsigned char>(c)), c) << c;
        EXPECT_EQ(cp1252::ToUpper(static_cast<unsigned char>(c)), c) << c;
    }
    // Every mapping is undone by the other direction.
    for (int c = 0; c < 256; ++c) {
        // Over all 256 bytes, any byte that ToLower changes must come back through ToUpper.
        const unsigned char lo = cp1252::ToLower(static_cast<unsigned char>(c));
        if (lo != c) {
            EXPECT_EQ(cp1252::ToUpper(lo), c) << c;
        }
    }
    EXPECT_EQ(cp1252::Lower("\xc9t\xc9 O'NEIL"), "\xe9t\xe9 o'neil");
    // 0xDF has no upper-case partner and stays as it is, while 0xFF becomes 0x9F.
    EXPECT_EQ(cp1252::Upper("stra\xdf" "e \xff"), "STRA\xdf" "E \x9f");
}

TEST(CodePage, UnicodeMapping) {
    EXPECT_EQ(cp1252::ToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(cp1252::ToUnicode(0x92), U'\u2019');
    EXPECT_EQ(cp1252::ToUnicode(0x9F), U'\u0178');
    EXPECT_EQ(cp1252::ToUnicode(0xE9), U'\u00E9');
    EXPECT_EQ(cp1252::ToUnicode('A'), U'A');
    // Unassigned bytes map to 0. Byte 0 itself is left out of the count, since it maps to 0 as a
    // real character.
    int unassigned = 0;
    for (int c = 0; c < 256; ++c) {
        const char32_t cp = cp1252::ToUnicode(static_cast<unsigned char>(c));
        if (cp == 0 && c != 0) {
            ++unassigned;
            continue;
        }
        unsigned char back = 0;
        // Each assigned byte must round-trip: FromUnicode returns true and writes the byte to its
        // out parameter.
        ASSERT_TRUE(cp1252::FromUnicode(cp, back)) << c;
        EXPECT_EQ(back, c);
    }
    EXPECT_EQ(unassigned, 5);
    unsigned char out = 0;
    // Code points without a byte in the code page make FromUnicode return false.
    for (char32_t cp : {U'\u0081', U'\u0100', U'\u4e2d', U'\U0001F600'}) EXPECT_FALSE(cp1252::FromUnicode(cp, out));
}

TEST(AuthorIdentity, PrefixAndIds) {
    AuthorIdentity id;
    // A fresh identity already has an ID, built from its default prefix and number.
    EXPECT_EQ(id.GetId(), "GUE300");
    id.SetName("Alexander");  // the ID changes only with the number
    EXPECT_EQ(id.GetPrefix(), "ALEXA");
    EXPECT_EQ(id.GetId(), "GUE300");
    // NextId raises the number by one and uses the prefix taken from the new name.
    EXPECT_EQ(id.NextId(), "ALEXA301");

    struct Case {
        const char* name;
        const char* prefix;
        int letters;
    };
    // The prefix is the first five characters upper-cased through the code page (0xE9 becomes
    // 0xC9), spaces and punctuation included. The letter count is the prefix length, and an empty
    // name gives an empty prefix.
    const Case cases[] = {
        {"Al", "AL", 2}, {"Alexander", "ALEXA", 5}, {"Jo Ann", "JO AN", 5}, {"", "", 0},
        {"\xe9mile", "\xc9MILE", 5}, {"r2-d2x", "R2-D2", 5}, {"Abcde", "ABCDE", 5},
    };
    // One object is reused, which shows that each SetName works out the prefix and count afresh.
    AuthorIdentity chained;  // each name follows the one before
    for (const Case& c : cases) {
        chained.SetName(c.name);
        EXPECT_EQ(chained.GetName(), c.name);
        EXPECT_EQ(chained.GetPrefix(), c.prefix) << c.name;
        EXPECT_EQ(chained.GetLetterCount(), c.letters) << c.name;
    }
    AuthorIdentity empty;
    empty.SetName(std::string());
    // With an empty prefix, the next ID is only the number.
    EXPECT_EQ(empty.NextId(), "301");
    empty.SetPrefix("X");
    empty.SetNumber(-4);
    // A negative number is written with its minus sign.
    EXPECT_EQ(empty.GetId(), "X-4");
}

}  // namespace
