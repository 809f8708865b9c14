#include "FieldText.h"

#include <algorithm>
#include <string>
#include <vector>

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

// Where each character the field shows starts in the bytes it was shown
// from (one byte each, CR LF one character in a multi-line field), with the
// end last; empty when the control changed the text it was given, so that
// its characters and the bytes no longer line up.
std::vector<size_t> ByteStarts(const ShownField& shown, bool multiline) {
    std::vector<size_t> starts;
    if (FieldTextFromRoster(shown.bytes, multiline) != shown.text) return starts;
    starts.reserve(shown.text.length() + 1);
    const std::string& b = shown.bytes;
    for (size_t i = 0; i < b.size(); ++i) {
        starts.push_back(i);
        if (multiline && b[i] == '\r' && i + 1 < b.size() && b[i + 1] == '\n') ++i;
    }
    starts.push_back(b.size());
    return starts;
}

// Beyond this many edits between what a field held and what it holds, the
// whole changed stretch counts as typed (a paste over most of the notes).
// The work grows with the edits times the stretch's length, so a long
// stretch allows fewer.
constexpr int kMaxTrackedEdits = 2000;
constexpr size_t kMaxTrackedWork = 20000000;

// For each character of `b`, the character of `a` it was kept from, or -1
// where it was typed: a shortest edit script, found by walking diagonals of
// growing edit counts. False when it needs more edits than are tracked.
bool KeptFrom(const std::wstring& a, const std::wstring& b, std::vector<int>& from) {
    if (a.size() + b.size() > kMaxTrackedWork) return false;
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    const int most = static_cast<int>(std::min<size_t>(
        {a.size() + b.size(), kMaxTrackedEdits, kMaxTrackedWork / (a.size() + b.size() + 1)}));
    std::vector<int> v(2 * static_cast<size_t>(most) + 3, 0);
    const auto at = [&](int k) -> int& { return v[static_cast<size_t>(k + most + 1)]; };
    std::vector<std::vector<int>> trace;  // the furthest x per diagonal before each round
    int found = -1;
    for (int d = 0; d <= most && found < 0; ++d) {
        trace.emplace_back(v.begin() + (most + 1 - d), v.begin() + (most + 2 + d));
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
            int y = x - k;
            while (x < n && y < m && a[static_cast<size_t>(x)] == b[static_cast<size_t>(y)]) ++x, ++y;
            at(k) = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0) return false;
    from.assign(static_cast<size_t>(m), -1);
    int x = n, y = m;
    for (int d = found; d >= 0; --d) {
        const std::vector<int>& before = trace[static_cast<size_t>(d)];
        const auto prev = [&](int k) { return before[static_cast<size_t>(k + d)]; };
        const int k = x - y;
        int startX = 0, startY = 0;
        if (d > 0) {
            const int prevK = (k == -d || (k != d && prev(k - 1) < prev(k + 1))) ? k + 1 : k - 1;
            const int prevX = prev(prevK);
            startX = prevK == k + 1 ? prevX : prevX + 1;  // after the step down or right
            startY = startX - k;
            while (x > startX && y > startY) from[static_cast<size_t>(--y)] = --x;
            x = prevX;
            y = prevX - prevK;
        } else {
            while (x > 0 && y > 0) from[static_cast<size_t>(--y)] = --x;
        }
    }
    return true;
}

// The bytes of the changed stretch: what the field already held keeps its
// bytes, what was typed is cleaned and converted. Empty `starts` (the text
// and the bytes do not line up): all of it counts as typed.
bool ChangedStretchToRoster(const ShownField& shown, const std::vector<size_t>& starts, size_t oldBegin,
                            size_t oldEnd, const wxString& typedText, bool multiline, std::string& out) {
    std::vector<int> from;
    const std::wstring was = shown.text.Mid(oldBegin, oldEnd - oldBegin).ToStdWstring();
    const std::wstring now = typedText.ToStdWstring();
    if (starts.empty() || !KeptFrom(was, now, from)) return FieldTextToRoster(typedText, multiline, out);
    out.clear();
    bool ok = true;
    for (size_t j = 0; j < now.size();) {
        if (from[j] >= 0) {
            const size_t i = oldBegin + static_cast<size_t>(from[j]);
            out.append(shown.bytes, starts[i], starts[i + 1] - starts[i]);
            ++j;
            continue;
        }
        size_t end = j;
        while (end < now.size() && from[end] < 0) ++end;
        std::string typed;
        ok = FieldTextToRoster(typedText.Mid(j, end - j), multiline, typed) && ok;
        out += typed;
        j = end;
    }
    return ok;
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
    // The parts the field already held keep their bytes, line breaks as they
    // were stored (CR LF or a bare LF) included; within the changed stretch
    // too, where a shortest edit script tells them from what was typed.
    const std::vector<size_t> starts = ByteStarts(shown, multiline);
    std::string before, middle, after;
    bool ok = ChangedStretchToRoster(shown, starts, prefix, oldLength - suffix,
                                     now.Mid(prefix, newLength - prefix - suffix), multiline, middle);
    if (!starts.empty()) {
        before = shown.bytes.substr(0, starts[prefix]);
        after = shown.bytes.substr(starts[oldLength - suffix]);
    } else {
        ok = KeptTextToRoster(now.Left(prefix), multiline, before) &&
             KeptTextToRoster(now.Right(suffix), multiline, after) && ok;
    }
    out = before + middle + after;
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
