#pragma once
#include <string>

#include <wx/string.h>

// Text as the form's fields show it, and as the roster stores it.
//
// The roster keeps line breaks of the notes as CR LF, the way the notes were
// always stored; the text controls here use a bare LF.
wxString FieldTextFromRoster(const std::string& bytes, bool multiline);

// Drops invisible control characters (a tab stays, and so do line breaks in a
// multi-line field) and converts to Windows-1252. False when the text holds
// a character the code page has not got; `out` is then unspecified.
bool FieldTextToRoster(const wxString& text, bool multiline, std::string& out);

// For search text: like FieldTextToRoster, but a character the code page has
// not got becomes '?' (it can match no stored name anyway).
std::string SearchTextToRoster(const wxString& text);
