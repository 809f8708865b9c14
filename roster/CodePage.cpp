/*
 * Maps Windows-1252 bytes between upper and lower case through two 256-entry tables built at
 * compile time. It also maps between bytes and Unicode code points through the table for
 * 0x80..0x9F. Lower, Upper and ListSortKey work byte by byte, so the length never changes except
 * where apostrophes are dropped. kLower is exported so that the header's inline ToLower reads the
 * same table.
 */
#include "CodePage.h"

#include <array>

namespace cp1252 {
namespace {

struct CaseTables {
    std::array<unsigned char, 256> lower{};
    std::array<unsigned char, 256> upper{};
};

constexpr CaseTables MakeCaseTables() {
    CaseTables t;
    // Every byte starts as its own case partner. pair then links an upper-case byte and its
    // lower-case one in both tables, for example 'A' (0x41) and 'a' (0x61); bytes that are never
    // paired keep mapping to themselves.
    for (int c = 0; c < 256; ++c) {
        t.lower[c] = static_cast<unsigned char>(c);
        t.upper[c] = static_cast<unsigned char>(c);
    }
    auto pair = [&t](int up, int low) {
        t.lower[up] = static_cast<unsigned char>(low);
        t.upper[low] = static_cast<unsigned char>(up);
    };
    for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
    pair(0x8A, 0x9A);  // Š š
    pair(0x8C, 0x9C);  // Œ œ
    pair(0x8E, 0x9E);  // Ž ž
    pair(0x9F, 0xFF);  // Ÿ ÿ
    // À..Þ, except × (0xD7) whose partner ÷ (0xF7) is no letter either.
    // ß (0xDF) has no single-byte capital and stays as it is.
    for (int c = 0xC0; c <= 0xDE; ++c) {
        // 0xC0 pairs with 0xE0, and so on up to 0xDE, which pairs with 0xFE.
        if (c != 0xD7) pair(c, c + 32);
    }
    return t;
}

constexpr CaseTables kCase = MakeCaseTables();

// 0x80..0x9F are the only bytes whose code point differs from the byte.
constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

}  // namespace

namespace detail {
const std::array<unsigned char, 256> kLower = kCase.lower;
}

unsigned char ToUpper(unsigned char c) { return kCase.upper[c]; }

std::string Lower(std::string_view s) {
    std::string out(s.size(), '\0');
    for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<char>(kCase.lower[static_cast<unsigned char>(s[i])]);
    return out;
}

std::string Upper(std::string_view s) {
    std::string out(s.size(), '\0');
    for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<char>(kCase.upper[static_cast<unsigned char>(s[i])]);
    return out;
}

std::string ListSortKey(std::string_view text) {
    std::string key;
    key.reserve(text.size());
    for (unsigned char c : text) {
        // "O'Brien" gives "obrien".
        if (c != '\'') key.push_back(static_cast<char>(kCase.lower[c]));
    }
    return key;
}

char32_t ToUnicode(unsigned char c) {
    // Only this range goes through the table, and its zeros mark the unassigned bytes. Every other
    // byte is its own code point.
    if (c >= 0x80 && c <= 0x9F) return kHigh[c - 0x80];
    return c;
}

bool FromUnicode(char32_t cp, unsigned char& out) {
    // Code points in 0x00..0x7F and 0xA0..0xFF are their own byte. Any other is searched for among
    // the 32 high entries, skipping the zeros, so 0x20AC gives 0x80.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        out = static_cast<unsigned char>(cp);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] != 0 && kHigh[i] == cp) {
            out = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

}  // namespace cp1252
