#include "Cp1252.h"

#include "CodePage.h"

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

wxString FromFsPath(const std::string& path) { return wxString(path.data(), wxConvFile, path.size()); }

std::string ToFsPath(const wxString& path) {
    const wxCharBuffer bytes = path.mb_str(wxConvFile);
    return std::string(bytes.data(), bytes.length());
}
