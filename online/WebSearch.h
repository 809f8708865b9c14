#pragma once
#include <string>
#include <string_view>

// The four sites of "Web Search", by the kind number the commands give the
// dialog.
enum WebSearchKind : int {
    kWebSearchDictionary = 0,
    kWebSearchWikipedia = 1,
    kWebSearchGoogle = 2,
    kWebSearchThesaurus = 3,
};

// The page that looks `text` (UTF-8, as typed) up on the site of `kind`. The
// text is percent-encoded, so "R&D", "C#" or "a/b" reach the site as typed.
// Empty for a kind outside 0 to 3.
std::string WebSearchUrl(int kind, std::string_view text);
