/*
 * Pulls the two quoted values out of the update server's version file, compares versions as
 * case-folded text, and decides whether an offered installer name can be saved in the current
 * folder. Case folding touches only ASCII A to Z, so bytes of 0x80 and above compare and pass
 * unchanged.
 */
#include "VersionFile.h"

#include <algorithm>

namespace {

bool ReadValue(std::string_view text, std::string_view key, std::string& value) {
    const size_t at = text.find(key);
    if (at == std::string_view::npos) return false;
    // The search for the opening quote starts just past the key's first character. For `Version:
    // "2.1"` the next two quotes surround 2.1.
    const size_t open = text.find('"', at + 1);
    if (open == std::string_view::npos) return false;
    const size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) return false;
    // The value's length is close - open - 1, so "" gives an empty value and still returns true.
    value = std::string(text.substr(open + 1, std::min(close - open - 1, kVersionValueMax)));
    return true;
}

unsigned char FoldAscii(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(),
                      [](char a, char b) { return FoldAscii(a) == FoldAscii(b); });
}

}  // namespace

bool ReadVersionText(std::string_view text, VersionFile& out) {
    VersionFile read;
    // Reading into a local first means a Version found before a missing Filename never reaches
    // `out`.
    if (!ReadValue(text, "Version:", read.version) || !ReadValue(text, "Filename:", read.installer)) return false;
    out = std::move(read);
    return true;
}

// For example, running "2.1" and offered "2.1.0": running ends first and so sorts first, which
// makes "2.1.0" newer.
bool IsNewerVersion(std::string_view running, std::string_view offered) {
    return std::lexicographical_compare(running.begin(), running.end(), offered.begin(), offered.end(),
                                        [](char a, char b) { return FoldAscii(a) < FoldAscii(b); });
}

bool IsPlainInstallerName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;  // ".", "..", and hidden files such as ".profile"
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes of 0x80 and above pass, so UTF-8 names are accepted.
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    }
    // The current folder may hold the user's characters.
    return !EndsWithNoCase(name, ".tvkr") && !EndsWithNoCase(name, ".qmnp");
}
