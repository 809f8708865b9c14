/*
 * Checks that WebSearchUrl gives a fixed search address for each of the four named search kinds,
 * with the text percent-encoded into it. It also checks that the out-of-range kinds tried give an
 * empty string instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "WebSearch.h"

namespace {

TEST(WebSearchTest, UrlForEachKindCarriesTheTextEncoded) {
    struct Case {
        int kind;
        const char* text;
        const char* url;
    };
    // In these cases letters, digits, '-', '_', '.' and '~' pass through unchanged. The other
    // bytes tried, space included, become '%' followed by two upper-case hex digits. A space
    // becomes %20, not '+', and each byte of a multi-byte UTF-8 letter gets its own escape.
    const Case cases[] = {
        {kWebSearchDictionary, "dragon", "https://www.dictionary.com/browse/dragon"},
        {kWebSearchWikipedia, "dragon", "https://en.wikipedia.org/wiki/Special:Search?search=dragon&go=Go"},
        {kWebSearchGoogle, "dragon", "https://www.google.com/search?hl=en&q=dragon&btnG=Google+Search"},
        {kWebSearchThesaurus, "dragon", "https://www.thesaurus.com/browse/dragon"},
        {kWebSearchGoogle, "two words", "https://www.google.com/search?hl=en&q=two%20words&btnG=Google+Search"},
        {kWebSearchWikipedia, "", "https://en.wikipedia.org/wiki/Special:Search?search=&go=Go"},
        {kWebSearchGoogle, "R&D", "https://www.google.com/search?hl=en&q=R%26D&btnG=Google+Search"},
        {kWebSearchWikipedia, "C#", "https://en.wikipedia.org/wiki/Special:Search?search=C%23&go=Go"},
        {kWebSearchGoogle, "50%", "https://www.google.com/search?hl=en&q=50%25&btnG=Google+Search"},
        {kWebSearchGoogle, "a+b", "https://www.google.com/search?hl=en&q=a%2Bb&btnG=Google+Search"},
        {kWebSearchDictionary, "and/or", "https://www.dictionary.com/browse/and%2For"},
        {kWebSearchThesaurus, "a?b=c", "https://www.thesaurus.com/browse/a%3Fb%3Dc"},
        {kWebSearchDictionary, "caf\xC3\xA9", "https://www.dictionary.com/browse/caf%C3%A9"},
        {kWebSearchGoogle, " x-y_z.~ ", "https://www.google.com/search?hl=en&q=%20x-y_z.~%20&btnG=Google+Search"},
    };
    for (const Case& c : cases) EXPECT_EQ(WebSearchUrl(c.kind, c.text), c.url) << c.kind << " " << c.text;
}

TEST(WebSearchTest, UnknownKindHasNoUrl) {
    // Negative, just-past and far-out kind values must all give an empty string rather than any
    // address.
    for (int kind : {-1, 4, 100}) EXPECT_EQ(WebSearchUrl(kind, "word"), "") << kind;
}

}  // namespace
