#pragma once
// Field values the program reads a meaning into, compared in place: these
// tests run over every character of a file being opened or listed.
#include <string_view>

// What writers type into a field that does not apply to a character. The
// list, the search and the export leave such a field out (the list and the
// nick name search its capitals "N/A" too).
inline constexpr std::string_view kNotApplicable = "n/a";
inline constexpr std::string_view kNotApplicableUpper = "N/A";

// a + b is exactly "n/a" or "N/A".
inline bool JoinedIsNotApplicable(std::string_view a, std::string_view b) {
    if (a.size() + b.size() != kNotApplicable.size()) return false;
    for (std::string_view na : {kNotApplicable, kNotApplicableUpper}) {
        if (na.substr(0, a.size()) == a && na.substr(a.size()) == b) return true;
    }
    return false;
}

// first + " " + middle + " " + last is `joined`, compared without making
// the joined text.
inline bool FullNameIs(std::string_view first, std::string_view middle, std::string_view last,
                       std::string_view joined) {
    if (first.size() + middle.size() + last.size() + 2 != joined.size()) return false;
    const size_t lastAt = first.size() + 1 + middle.size() + 1;
    return joined.substr(0, first.size()) == first && joined[first.size()] == ' ' &&
           joined.substr(first.size() + 1, middle.size()) == middle && joined[lastAt - 1] == ' ' &&
           joined.substr(lastAt) == last;
}
