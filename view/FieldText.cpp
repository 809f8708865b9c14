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

namespace {

// Text the field already held, back to bytes without cleaning anything.
bool KeptTextToRoster(wxString text, bool multiline, std::string& out) {
    if (multiline) text.Replace("\n", "\r\n");
    return ToCp1252(text, out);
}

}  // namespace

bool EditedFieldToRoster(const ShownField& shown, const wxString& now, bool multiline, std::string& out) {
    if (now == shown.text) {
        out = shown.bytes;
        return true;
    }
    // The typed part lies between what the field held before and after it.
    const size_t oldLength = shown.text.length();
    const size_t newLength = now.length();
    size_t prefix = 0;
    auto oldIt = shown.text.begin();
    auto newIt = now.begin();
    while (prefix < oldLength && prefix < newLength && *oldIt == *newIt) {
        ++prefix;
        ++oldIt;
        ++newIt;
    }
    size_t suffix = 0;
    while (suffix < oldLength - prefix && suffix < newLength - prefix &&
           shown.text[oldLength - 1 - suffix] == now[newLength - 1 - suffix]) {
        ++suffix;
    }
    std::string before, typed, after;
    const bool ok = KeptTextToRoster(now.Left(prefix), multiline, before) &&
                    FieldTextToRoster(now.Mid(prefix, newLength - prefix - suffix), multiline, typed) &&
                    KeptTextToRoster(now.Right(suffix), multiline, after);
    out = before + typed + after;
    return ok;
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
