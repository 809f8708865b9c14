#pragma once
#include <string>
#include <vector>

#include <wx/string.h>

// Where the help book (TVKRHelp.htb) is looked for: first the folder the
// program was started in, then the folders below, in order. These are, by
// default, share/tvkr in each folder above the program's binary, nearest
// first (<prefix>/share/tvkr once installed, <build>/share/tvkr in the build
// tree), then the data folder it was built to be installed in. Tests set
// their own; SetHelpFolders returns the folders that were in place.
std::vector<wxString> SetHelpFolders(std::vector<wxString> folders);

// The full path of the first help book found, or empty when there is none.
wxString FindHelpBook(const std::string& startFolder);
