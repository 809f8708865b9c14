#pragma once
#include <string>
#include <vector>

#include <wx/string.h>

// Where the help book (TVKRHelp.htb) is looked for: first the folder the
// program was started in, then the folders below, in order. These are, by
// default, the program's data folder beside its installed binary
// (<prefix>/share/tvkr), the data folder it was built to be installed in, and
// the build tree. Tests set their own; SetHelpFolders returns the folders that
// were in place.
std::vector<wxString> SetHelpFolders(std::vector<wxString> folders);

// The full path of the first help book found, or empty when there is none.
wxString FindHelpBook(const std::string& startFolder);
