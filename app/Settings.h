#pragma once
#include <wx/string.h>

class wxFileConfig;

// The program's settings file, $XDG_CONFIG_HOME/<appName>.conf (normally
// ~/.config/TVKR.conf). Its folder is created if it is missing, so that the
// first run can save. Lines the toolkit would assert or complain about are
// dropped from the file first, quietly, keeping the rest. Where the file
// cannot be used (a folder by that name, no permission to read or clean it),
// the settings live in memory for this run. Never shows a message. The
// caller owns the object.
wxFileConfig* CreateSettings(const wxString& appName, const wxString& vendorName);
