#pragma once
#include <functional>

#include <wx/string.h>

// The desktop's services: default browser, default application, the user's
// desktop folder. No command line is ever built from these arguments.

// The user's desktop folder: the one the desktop's settings (user-dirs.dirs)
// name, else ~/Desktop where it exists, else the home folder. It is not
// created.
wxString DesktopFolder();

// Opens `url` in the default browser. False when no browser could be started.
bool ShellOpenUrl(const wxString& url);

// Opens an existing file with its default application. False when the file is
// missing or no application could be started; the launcher does not wait for
// the application, so a missing file is checked here first.
bool ShellOpenFile(const wxString& path);

// Tests replace the launcher so that nothing really starts; `isUrl` tells the
// two kinds apart. Returns the launcher that was in place; an empty function
// restores the real one.
using ShellLauncher = std::function<bool(const wxString& target, bool isUrl)>;
ShellLauncher SetShellLauncher(ShellLauncher launcher);
