#include "Shell.h"

#include <utility>

#include <wx/filename.h>
#include <wx/stdpaths.h>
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

wxString DesktopFolder() { return wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Desktop); }

bool ShellOpenUrl(const wxString& url) { return Launch(url, true); }

bool ShellOpenFile(const wxString& path) {
    if (!wxFileName::FileExists(path)) return false;
    return Launch(path, false);
}

ShellLauncher SetShellLauncher(ShellLauncher launcher) { return std::exchange(Launcher(), std::move(launcher)); }
