#include "Cp1252.h"

#include "CodePage.h"
#include "Utf8.h"

namespace {

// The bytes Windows-1252 leaves unassigned; they round-trip as C1 controls.
bool IsUnassigned(char32_t cp) { return cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D; }

}  // namespace

wxString FromCp1252(const std::string& bytes) {
    wxString text;
    text.reserve(bytes.size());
    for (unsigned char byte : bytes) {
        const char32_t cp = cp1252::ToUnicode(byte);
        text += wxUniChar(cp == 0 ? static_cast<char32_t>(byte) : cp);
    }
    return text;
}

bool ToCp1252(const wxString& text, std::string& out) {
    out.clear();
    out.reserve(text.length());
    bool complete = true;
    for (wxUniChar ch : text) {
        const char32_t cp = ch.GetValue();
        unsigned char byte = 0;
        if (cp < 0x80 || IsUnassigned(cp)) {
            out += static_cast<char>(cp);
        } else if (cp1252::FromUnicode(cp, byte)) {
            out += static_cast<char>(byte);
        } else {
            complete = false;
        }
    }
    return complete;
}

// File names are UTF-8 here, but a name may hold any bytes (a file copied from
// an old Latin-1 disk). Each byte that is not part of a valid UTF-8 character
// becomes a private-use character U+100000 + byte, as the toolkit's own file
// name conversion does, so every byte string survives the round trip and the
// text stays valid Unicode for the window title and the settings file.
namespace {

constexpr char32_t kEscapedByte = 0x100000;

bool IsEscapedByte(char32_t cp) { return cp >= kEscapedByte && cp <= kEscapedByte + 0xFF; }

}  // namespace

wxString FromFsPath(const std::string& path) {
    wxString text;
    text.reserve(path.size());
    for (size_t i = 0; i < path.size();) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8(path, i, cp);
        // A name that really holds one of the escape characters has its bytes
        // escaped one by one, or it would come back as a single byte.
        if (length == 0 || IsEscapedByte(cp)) {
            text += wxUniChar(kEscapedByte + static_cast<unsigned char>(path[i]));
            ++i;
        } else {
            text += wxUniChar(cp);
            i += length;
        }
    }
    return text;
}

std::string ToFsPath(const wxString& path) {
    std::string bytes;
    bytes.reserve(path.length());
    for (wxUniChar ch : path) {
        const char32_t cp = ch.GetValue();
        if (IsEscapedByte(cp)) {
            bytes += static_cast<char>(cp - kEscapedByte);
        } else if (cp <= 0x10FFFF) {
            AppendUtf8(cp, bytes);
        }
        // Nothing past U+10FFFF names a file; FromFsPath never makes one.
    }
    return bytes;
}
