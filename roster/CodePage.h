#pragma once
// Windows-1252 text helpers. Roster strings hold Windows-1252 bytes exactly as
// the files store them; case mapping uses our own table so the result never
// depends on the C locale of the machine.
#include <array>
#include <string>
#include <string_view>

namespace cp1252 {

namespace detail {
extern const std::array<unsigned char, 256> kLower;
}

// Inline: searches and sorts look up every byte of every name.
inline unsigned char ToLower(unsigned char c) { return detail::kLower[c]; }
unsigned char ToUpper(unsigned char c);
std::string Lower(std::string_view s);
std::string Upper(std::string_view s);
// The order of a sorted list box: case and apostrophes do not count. Lines
// compare by this key, byte by byte.
std::string ListSortKey(std::string_view text);

// True when a + b, lower-cased, starts with `key` (already lower-cased).
// Compares in place: search as you type asks this of every name at every
// keystroke.
inline bool JoinedStartsWith(std::string_view a, std::string_view b, std::string_view key) {
    if (a.size() + b.size() < key.size()) return false;
    const size_t fromA = a.size() < key.size() ? a.size() : key.size();
    for (size_t i = 0; i < fromA; ++i) {
        if (ToLower(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(key[i])) return false;
    }
    for (size_t i = fromA; i < key.size(); ++i) {
        if (ToLower(static_cast<unsigned char>(b[i - fromA])) != static_cast<unsigned char>(key[i])) return false;
    }
    return true;
}

// Unicode code point of a Windows-1252 byte; 0 for the five unassigned bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D).
char32_t ToUnicode(unsigned char c);
// Windows-1252 byte for a code point; false when the code page has no such
// character.
bool FromUnicode(char32_t cp, unsigned char& out);

}  // namespace cp1252
