#include "Settings.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

wxFileConfig* CreateSettings(const wxString& appName, const wxString& vendorName) {
    // ~/.config/TVKR.conf rather than a dot-file in the home folder.
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    const wxFileName file = wxFileConfig::GetLocalFile(appName);
    if (!file.DirExists()) {
        // Without the folder the settings are simply not kept; that is no
        // reason to bother the user with a message.
        wxLogNull quiet;
        wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    }
    return new wxFileConfig(appName, vendorName, file.GetFullPath(), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}
