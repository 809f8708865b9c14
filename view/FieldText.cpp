#include "FieldText.h"

#include "platform/Cp1252.h"

namespace {

bool IsInvisibleControl(wxUniChar c) {
    const auto v = c.GetValue();
    return v < 0x20 || v == 0x7F || (v >= 0x80 && v <= 0x9F);
}

// Keeps tabs (and line breaks, as bare LF, in multi-line text).
wxString Clean(const wxString& text, bool multiline) {
    wxString out;
    out.reserve(text.length());
    for (auto it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (multiline && c == '\r') {
            // CR LF and a lone CR both become one line break.
            auto next = it + 1;
            if (next != text.end() && *next == '\n') it = next;
            out += '\n';
        } else if (c == '\t' || (multiline && c == '\n') || !IsInvisibleControl(c)) {
            out += c;
        }
    }
    return out;
}

}  // namespace

wxString FieldTextFromRoster(const std::string& bytes, bool multiline) {
    wxString text = FromCp1252(bytes);
    if (multiline) text.Replace("\r\n", "\n");
    return text;
}

bool FieldTextToRoster(const wxString& text, bool multiline, std::string& out) {
    wxString clean = Clean(text, multiline);
    if (multiline) clean.Replace("\n", "\r\n");
    return ToCp1252(clean, out);
}

std::string SearchTextToRoster(const wxString& text) {
    wxString clean = Clean(text, false);
    std::string out;
    if (ToCp1252(clean, out)) return out;
    out.clear();
    for (wxUniChar c : clean) {
        std::string one;
        out += ToCp1252(wxString(c), one) ? one : std::string("?");
    }
    return out;
}
