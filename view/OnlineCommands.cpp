// Web search and the update check.
#include "CBRAXView.h"

#include <wx/config.h>

#include "Texts.h"
#include "UpdateChecker.h"
#include "WebSearch.h"
#include "dialogs/CWebSearch.h"
#include "dialogs/downloadingBox.h"
#include "resource.h"

namespace {

// The update check's settings, in the [Updates] group of the settings file:
// where the version file is (an HTTPS address ending in "/distribute"),
// whether plain HTTP is allowed, and which libcurl to load.
constexpr char kBaseUrlKey[] = "Updates/BaseURL";
constexpr char kAllowPlainHttpKey[] = "Updates/AllowPlainHTTP";
constexpr char kLibraryKey[] = "Updates/Library";

struct UpdateSettings {
    std::string baseUrl = kDefaultUpdateBaseUrl;
    UpdateOptions options;
};

UpdateSettings ReadUpdateSettings() {
    UpdateSettings settings;
    const wxConfigBase* config = wxConfigBase::Get(false);
    if (!config) return settings;
    wxString url = config->Read(kBaseUrlKey, wxString()).Trim().Trim(false);
    while (url.EndsWith("/")) url.RemoveLast();
    if (!url.empty()) settings.baseUrl = url.utf8_string();
    settings.options.allowPlainHttp = config->ReadBool(kAllowPlainHttpKey, false);
    const wxString library = config->Read(kLibraryKey, wxString());
    if (!library.empty()) settings.options.library = library.utf8_string();
    return settings;
}

}  // namespace

void CBRAXView::OnWebSearch(int kind) {
    CWebSearch dialog;
    dialog.m_searchKind = kind;
    dialog.ShowModal();
}

void CBRAXView::OnWebSearch(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_SEARCH_DICTIONARY: OnWebSearch(kWebSearchDictionary); break;
        case ID_SEARCH_WIKIPEDIA: OnWebSearch(kWebSearchWikipedia); break;
        case ID_SEARCH_GOOGLE: OnWebSearch(kWebSearchGoogle); break;
        case ID_SEARCH_THESAURUS: OnWebSearch(kWebSearchThesaurus); break;
    }
}

// When the installer starts, the program ends as Exit ends it: a character
// being typed, or a change that could not be written, is asked about first.
void CBRAXView::OnCheckUpdates() {
    const UpdateSettings settings = ReadUpdateSettings();
    downloadingBox box(wxGetTopLevelParent(this));
    box.m_mayEnd = [this] { return ConfirmExit(); };
    UpdateChecker checker(box, settings.options);
    checker.Run(kUpdateAgent, settings.baseUrl, kUpdateVersionFile, txt::kVersion);
    checker.DeleteTemporaryFile();
}
