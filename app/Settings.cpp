#include "Settings.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>
#include <wx/strconv.h>

#include "SettingsFile.h"
#include "platform/Cp1252.h"
#include "Utf8.h"
#include "roster/FileIo.h"
#include "roster/FilePaths.h"

// wxFileConfig asserts on some lines (an empty key, a group named twice) and
// logs errors or warnings for others, and it reads the whole file as Latin-1
// once a single line is not UTF-8. A settings file that someone edited, or
// that a crash or a full disk cut short, must not stop the program, so the
// file is cleaned first and wxFileConfig is given the cleaned text: only lines
// it takes without a word are kept.

namespace {

// No setting comes near this; a longer line is not ours.
constexpr size_t kMaxLineBytes = 32 * 1024;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Splits as wxTextFile does: at CR LF, LF or a lone CR.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The characters of `bytes`, when they are strict UTF-8 (no overlong forms,
// surrogates or values past U+10FFFF, which the writer would assert on) and
// hold no control character but tab.
bool DecodeLine(std::string_view bytes, std::u32string& out) {
    out.clear();
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8(bytes, i, cp);
        if (length == 0 || (cp < 0x20 && cp != '\t') || cp == 0x7F) return false;
        out += cp;
        i += length;
    }
    return true;
}

// What wxFileConfig calls white space (wxIsspace asks the C library too).
bool IsSpace(char32_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }
bool IsBlank(char32_t c) { return c == ' ' || c == '\t'; }

// Undoes the backslash escapes of a group or key name. Names are kept to
// printable ASCII: that is all this program writes, and it keeps us clear of
// the toolkit's locale-dependent idea of white space.
bool Unescape(std::u32string_view raw, std::string& name) {
    name.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && ++i == raw.size()) return false;
        if (raw[i] < 0x20 || raw[i] > 0x7E) return false;
        name += static_cast<char>(raw[i]);
    }
    return true;
}

// Names are compared without case, as wxFileConfig compares them.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A value as wxFileConfig unquotes it: a quote inside a quoted value and a
// backslash at the end draw a warning.
bool IsCleanValue(std::u32string_view value) {
    const bool quoted = !value.empty() && value[0] == '"';
    for (size_t i = quoted ? 1 : 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            if (++i == value.size()) return false;
        } else if (quoted && value[i] == '"' && i + 1 != value.size()) {
            return false;
        }
    }
    return true;
}

// Which lines of the file to keep. Group headers and keys are tracked
// because a group named twice asserts and a key given twice draws a warning.
class LineFilter {
public:
    bool Keep(std::string_view bytes) {
        std::u32string line;
        if (bytes.size() > kMaxLineBytes || !DecodeLine(bytes, line)) {
            if (MayBeHeader(bytes)) m_groupOk = false;
            return false;
        }
        size_t start = 0;
        while (start < line.size() && IsSpace(line[start])) ++start;
        const std::u32string_view text = std::u32string_view(line).substr(start);
        if (text.empty() || text[0] == '#' || text[0] == ';') return true;
        if (text[0] == '[') return KeepGroup(text);
        // The entries under a header that was dropped belong to that group,
        // not to the one before it.
        return m_groupOk && KeepEntry(text);
    }

private:
    // A line we cannot read that wxFileConfig might have taken for a header.
    static bool MayBeHeader(std::string_view bytes) {
        const size_t start = bytes.find_first_not_of(" \t");
        return start != std::string_view::npos && bytes[start] == '[' &&
               bytes.find(']', start) != std::string_view::npos;
    }

    bool KeepGroup(std::u32string_view text) {
        size_t end = 1;
        while (end < text.size() && text[end] != ']') end += text[end] == '\\' ? 2 : 1;
        // Without its ']' it is no header to wxFileConfig either, and the
        // lines after it stay in the group they were in.
        if (end >= text.size()) return false;
        m_groupOk = false;
        for (size_t i = end + 1; i < text.size() && text[i] != '#' && text[i] != ';'; ++i)
            if (!IsBlank(text[i])) return false;
        std::string name;
        if (!Unescape(text.substr(1, end - 1), name) || !IsCleanPath(name)) return false;
        if (!m_groups.insert(Lower(name)).second) return false;
        m_group = Lower(name);
        m_groupOk = true;
        return true;
    }

    // "a/b/c", without empty, "." or ".." parts, which would name a group
    // met under another header.
    static bool IsCleanPath(const std::string& path) {
        size_t start = 0;
        while (true) {
            const size_t slash = path.find('/', start);
            const std::string part = path.substr(start, slash - start);
            if (part.empty() || part == "." || part == "..") return false;
            if (slash == std::string::npos) return true;
            start = slash + 1;
        }
    }

    bool KeepEntry(std::u32string_view text) {
        size_t equals = 0;
        while (equals < text.size() && text[equals] != '=') equals += text[equals] == '\\' ? 2 : 1;
        if (equals >= text.size()) return false;
        std::u32string_view rawKey = text.substr(0, equals);
        while (!rawKey.empty() && IsBlank(rawKey.back())) rawKey.remove_suffix(1);
        std::string key;
        // '/' would make the key a path; a leading '!' marks it read-only.
        if (!Unescape(rawKey, key) || key.empty() || key.find('/') != std::string::npos || key[0] == '!')
            return false;
        std::u32string_view value = text.substr(equals + 1);
        while (!value.empty() && IsSpace(value.front())) value.remove_prefix(1);
        if (!IsCleanValue(value)) return false;
        return m_keys.insert({m_group, Lower(key)}).second;
    }

    std::set<std::string> m_groups;
    std::set<std::pair<std::string, std::string>> m_keys;
    std::string m_group;  // lower case; empty for the root group
    bool m_groupOk = true;
};

// The lines of `bytes` wxFileConfig reads quietly; `dropped` tells whether
// any line was left out.
std::string CleanSettingsText(std::string_view bytes, bool& dropped) {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
    dropped = false;
    std::string clean;
    LineFilter filter;
    for (std::string_view line : SplitLines(bytes)) {
        if (filter.Keep(line)) {
            clean.append(line);
            clean += '\n';
        } else {
            dropped = true;
        }
    }
    return clean;
}

// A real settings file holds a few kilobytes: the recent files, the update
// check, the export fields, the window's place. A file past this size is not
// one the program wrote, and reading and cleaning it would hold up the start
// for minutes and take gigabytes.
constexpr size_t kMaxSettingsBytes = 1024 * 1024;

// An oversized file is renamed beside itself to this name, or to this name
// with ".2", ".3", ... where that is taken.
constexpr char kSetAsideSuffix[] = ".too-large";
constexpr int kMaxSetAsideNames = 1000;

using settingsfile::ReadResult;

// Moves the oversized file `opened` (still at `path`) out of the way, under
// a name no other file has: it is the user's, so it is never deleted.
bool SetAside(const std::string& path, const settingsfile::Identity& opened) {
    // Something else is at `path` already: leave it be.
    if (!settingsfile::StillNames(path, opened)) return false;
    for (int n = 1; n <= kMaxSetAsideNames; ++n) {
        std::string name = path + kSetAsideSuffix;
        if (n > 1) name += "." + std::to_string(n);
        if (fileio::RenameNoReplace(path, name)) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

bool FolderExists(const std::string& path) {
    std::string folder, base;
    fileio::detail::SplitPath(path, folder, base);
    return settingsfile::IsFolder(fileio::detail::FolderOrDot(folder));
}

// Where the settings come from and go to.
struct SettingsSource {
    std::string text;       // what to start from
    bool writable = false;  // false: the settings live in memory for this run
};

// Gets the settings file ready. `target` is the file the settings path names
// through symbolic links: the link stays a link, and its file is read, cleaned
// or set aside.
SettingsSource PrepareSettingsFile(const std::string& target) {
    SettingsSource source;
    // Links that loop or nest too deep name no file.
    if (target.empty()) return source;
    const settingsfile::Presence presence = settingsfile::Lookup(target);
    if (presence != settingsfile::Presence::Present) {
        // A first run, or a link to a file not made yet: the first save
        // creates it, where its folder exists.
        source.writable = presence == settingsfile::Presence::Missing && FolderExists(target);
        return source;
    }
    std::string bytes;
    settingsfile::Identity st;
    switch (settingsfile::Read(target, kMaxSettingsBytes, bytes, st)) {
        case ReadResult::Unusable:
            return source;
        case ReadResult::TooLarge:
            // The program starts on the defaults and saves them as usual;
            // where the big file cannot be moved, it is not written over.
            source.writable = SetAside(target, st);
            return source;
        case ReadResult::Ok:
            break;
    }
    bool dropped = false;
    source.text = CleanSettingsText(bytes, dropped);
    source.writable = !dropped || fileio::ReplaceFile(target, source.text);
    return source;
}

// UTF-8 that remembers a character it could not convert: wxFileConfig::Save
// would write such a line as nothing and lose it.
class CheckedUtf8 : public wxMBConvStrictUTF8 {
public:
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override {
        const size_t n = wxMBConvStrictUTF8::FromWChar(dst, dstLen, src, srcLen);
        if (n == wxCONV_FAILED) m_failed = true;
        return n;
    }
    wxMBConv* Clone() const override { return new CheckedUtf8(*this); }
    bool Failed() const { return m_failed; }

private:
    mutable bool m_failed = false;
};

// The settings, read from the text prepared above rather than from the file
// again (which could have changed since), and written with the program's own
// safe writer, which follows a symbolic link and keeps it. A save writes only
// when the settings differ from what the file holds.
class SettingsConfig : public wxFileConfig {
public:
    SettingsConfig(const std::string& text, std::string path)
        : SettingsConfig(wxMemoryInputStream(text.data(), text.size()), std::move(path)) {}
    // wxFileConfig's destructor would call its own Flush(), not this one.
    ~SettingsConfig() override { SettingsConfig::Flush(); }

    // False where changes could not be saved, in memory only among them.
    bool Flush(bool = false) override {
        std::string text;
        if (!Serialise(text)) return false;
        if (text == m_saved) return true;
        if (m_path.empty() || !fileio::ReplaceFile(m_path, text)) return false;
        m_saved = std::move(text);
        return true;
    }

private:
    SettingsConfig(wxMemoryInputStream&& stream, std::string path)
        : wxFileConfig(stream, wxConvUTF8), m_path(std::move(path)) {
        Serialise(m_saved);
    }

    bool Serialise(std::string& out) {
        CheckedUtf8 conv;
        wxMemoryOutputStream stream;
        if (!Save(stream, conv) || conv.Failed()) return false;
        out.resize(stream.GetSize());
        stream.CopyTo(out.data(), out.size());
        return true;
    }

    std::string m_path;   // the settings file, links unresolved; empty: memory only
    std::string m_saved;  // what the file holds, as Save() writes it
};

}  // namespace

wxFileConfig* CreateSettings(const wxString& appName, const wxString& vendorName) {
    // ~/.config/TVKR.conf rather than a dot-file in the home folder.
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    const wxFileName file = wxFileConfig::GetLocalFile(appName);
    // Nothing about the settings is worth a message before the window is up:
    // without them the program only forgets its recent files.
    wxLogNull quiet;
    if (!file.DirExists()) wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);

    const std::string path = ToFsPath(file.GetFullPath());
    const SettingsSource source = PrepareSettingsFile(fileio::detail::ResolveLinks(path));
    auto* settings = new SettingsConfig(source.text, source.writable ? path : std::string());
    settings->SetAppName(appName);
    settings->SetVendorName(vendorName);
    return settings;
}
