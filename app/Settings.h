#pragma once
#include <wx/string.h>

class wxFileConfig;

// The program's settings file, $XDG_CONFIG_HOME/<appName>.conf (normally
// ~/.config/TVKR.conf). Its folder is created if it is missing, so that the
// first run can save. Lines the toolkit would assert or complain about are
// dropped from the file first, quietly, keeping the rest. A file far larger
// than any settings file (over 1 MiB) is not read: it is renamed beside
// itself to <name>.too-large (or .too-large.2, ...; never over another file)
// and the program starts on the defaults. Where the settings path is a
// symbolic link, the file it names is read and written and the link stays.
// Where the file cannot be used (a folder by that name, no permission to read
// or clean it, an oversized file that cannot be moved, a link into a missing
// folder), the settings live in memory for this run. Never shows a message.
// The caller owns the object.
wxFileConfig* CreateSettings(const wxString& appName, const wxString& vendorName);
