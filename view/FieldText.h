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

// What the program last put into a field: the text as the control holds it
// (read back, since a control may change what it is given) and the roster
// bytes it came from.
struct ShownField {
    wxString text;
    std::string bytes;
};

// The roster bytes of a field that showed `shown` and now holds `now`. An
// unchanged field gives back its bytes exactly, also bytes that look like
// control characters; in a changed field only the part the user typed or
// pasted is cleaned as FieldTextToRoster cleans (the text before and after it
// that the field already held is kept as it was). False when the text holds
// a character the code page has not got.
bool EditedFieldToRoster(const ShownField& shown, const wxString& now, bool multiline, std::string& out);
