#include "Shell.h"

#include <utility>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/textfile.h>
#include <wx/utils.h>

namespace {

ShellLauncher& Launcher() {
    static ShellLauncher launcher;
    return launcher;
}

bool Launch(const wxString& target, bool isUrl) {
    if (Launcher()) return Launcher()(target, isUrl);
    return isUrl ? wxLaunchDefaultBrowser(target) : wxLaunchDefaultApplication(target);
}

}  // namespace

namespace {

// Whether the desktop's settings (user-dirs.dirs) name the desktop folder.
bool DesktopIsNamed() {
    wxString config;
    if (!wxGetEnv("XDG_CONFIG_HOME", &config) || config.empty()) config = wxGetHomeDir() + "/.config";
    wxTextFile dirs(config + "/user-dirs.dirs");
    if (!wxFileName::FileExists(dirs.GetName())) return false;
    wxLogNull quiet;
    if (!dirs.Open()) return false;
    for (size_t i = 0; i < dirs.GetLineCount(); ++i) {
        if (wxString(dirs[i]).Trim(false).StartsWith("XDG_DESKTOP_DIR=")) return true;
    }
    return false;
}

}  // namespace

// Where the settings name no desktop, the folder is the XDG default
// ~/Desktop, which toolkits report as the home folder.
wxString DesktopFolder() {
    if (DesktopIsNamed()) return wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Desktop);
    const wxString fallback = wxGetHomeDir() + "/Desktop";
    return wxFileName::DirExists(fallback) ? fallback : wxGetHomeDir();
}

bool ShellOpenUrl(const wxString& url) { return Launch(url, true); }

bool ShellOpenFile(const wxString& path) {
    if (!wxFileName::FileExists(path)) return false;
    return Launch(path, false);
}

ShellLauncher SetShellLauncher(ShellLauncher launcher) { return std::exchange(Launcher(), std::move(launcher)); }
