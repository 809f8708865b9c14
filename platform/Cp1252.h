#pragma once
#include <string>

#include <wx/string.h>

// Roster text is Windows-1252 bytes; the toolkit speaks Unicode. These are the
// only conversions between the two.

// Every byte has a character: the five bytes the code page leaves unassigned
// become the C1 control characters of the same value, so nothing is lost.
wxString FromCp1252(const std::string& bytes);
// False when `text` holds a character the code page cannot store; `out` then
// holds the convertible part only and must not be written anywhere.
bool ToCp1252(const wxString& text, std::string& out);

// File-system paths are native bytes, not roster text.
wxString FromFsPath(const std::string& path);
std::string ToFsPath(const wxString& path);
