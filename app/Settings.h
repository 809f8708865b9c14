#pragma once
#include <wx/string.h>

class wxFileConfig;

// The program's settings file, $XDG_CONFIG_HOME/<appName>.conf (normally
// ~/.config/TVKR.conf). Its folder is created if it is missing, so that the
// first run can save. The caller owns the object.
wxFileConfig* CreateSettings(const wxString& appName, const wxString& vendorName);
