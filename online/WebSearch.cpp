/*
 * Builds the lookup page for the Web Search dialog from a site's address, a path fixed for each
 * kind, and the percent-encoded text.
 */
#include "WebSearch.h"

#include "PercentEncode.h"

namespace {

// One provider serves both word pages, on two sites.
constexpr char kDictionarySite[] = "https://www.dictionary.com";
constexpr char kThesaurusSite[] = "https://www.thesaurus.com";
constexpr char kWikipediaSite[] = "https://en.wikipedia.org";
constexpr char kGoogleSite[] = "https://www.google.com";

}  // namespace

std::string WebSearchUrl(int kind, std::string_view text) {
    // The text is encoded once, before the switch, so each kind appends the same encoded word.
    const std::string word = PercentEncode(text);
    switch (kind) {
        case kWebSearchDictionary: return std::string(kDictionarySite) + "/browse/" + word;
        case kWebSearchWikipedia: return std::string(kWikipediaSite) + "/wiki/Special:Search?search=" + word + "&go=Go";
        case kWebSearchGoogle: return std::string(kGoogleSite) + "/search?hl=en&q=" + word + "&btnG=Google+Search";
        case kWebSearchThesaurus: return std::string(kThesaurusSite) + "/browse/" + word;
        // Any other kind number gives an empty address rather than a page.
        default: return std::string();
    }
}
