#include "Translations.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#endif

#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>

#include "TextMark.h"

namespace {

constexpr char kDomain[] = "tvkr";

std::mutex g_lock;
using TextMap = std::map<std::string, std::string, std::less<>>;

// Translated texts by source. Map nodes never move, so the c_str() handed
// out stays valid for the run.
TextMap& Shown() {
    static TextMap shown;
    return shown;
}

// The texts of languages dropped (by tests), kept so that a pointer handed
// out before never dangles.
void RetireShown() {
    static std::list<TextMap> retired;
    if (!Shown().empty()) retired.push_back(std::move(Shown()));
    Shown().clear();
}

// txt::Translator: any thread, stable UTF-8.
const char* LookUp(const char* source) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto& shown = Shown();
    auto found = shown.find(source);
    if (found == shown.end()) {
        std::string text = source;
        if (wxTranslations* translations = wxTranslations::Get()) {
            if (const wxString* translated = translations->GetTranslatedString(wxString::FromUTF8(source), kDomain))
                text = translated->utf8_string();
        }
        found = shown.emplace(source, std::move(text)).first;
    }
    return found->second.c_str();
}

// The program's texts reach wx as char strings in places (formats, C
// calls), which wx reads in the C library's character set: translated
// texts are UTF-8, so they are shown only where that is the set.
bool CharsetIsUtf8() {
#ifdef _WIN32
    return GetACP() == CP_UTF8;
#else
    const std::string codeset = nl_langinfo(CODESET);
    return codeset == "UTF-8" || codeset == "utf8";
#endif
}

void AddLookupFolder(const wxString& folder) {
    // wx keeps every folder added, so each is added once.
    static std::set<wxString> added;
    if (folder.empty() || !added.insert(folder).second) return;
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(folder);
}

// share/locale in each folder above the program's: <prefix>/share/locale
// once installed, <build>/share/locale in the build tree, wherever the
// program or a test runs from.
void AddFoldersAboveProgram() {
    wxFileName above(wxStandardPaths::Get().GetExecutablePath());
    above.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    while (above.GetDirCount() > 0) {
        above.RemoveLastDir();
        wxFileName locale(above);
        locale.AppendDir("share");
        locale.AppendDir("locale");
        if (locale.DirExists()) AddLookupFolder(locale.GetPath());
    }
}

}  // namespace

void SetUpTranslations(const wxString& language, const wxString& extraFolder) {
    DropTranslations();
    AddFoldersAboveProgram();
    AddLookupFolder(extraFolder);
    auto* translations = new wxTranslations;
    if (!language.empty()) translations->SetLanguage(language);
    wxTranslations::Set(translations);
    translations->AddStdCatalog();
    translations->AddCatalog(kDomain);
    if (CharsetIsUtf8()) txt::SetTranslator(&LookUp);
}

void DropTranslations() {
    txt::SetTranslator(nullptr);
    std::lock_guard<std::mutex> lock(g_lock);
    wxTranslations::Set(nullptr);
    RetireShown();
}
