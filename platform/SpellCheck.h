#pragma once
#include <utility>
#include <vector>

#include <wx/string.h>

class wxTextCtrl;

// Spelling checked as the user types, through gspell and the system's
// Hunspell dictionaries. The library is loaded by name when first needed
// (TVKR_GSPELL_LIBRARY, when set, names the one to load), never linked: the
// program runs without it, and then nothing is checked and nothing is said.
// One checker serves every field, so a language chosen applies to all.
namespace spell {

struct Language {
    wxString code;  // as the dictionary names it: "en_US"
    wxString name;  // for people: "English (United States)"
};

// Whether the library and at least one dictionary are there.
bool Available();
// The installed dictionaries, in the library's order (by name).
std::vector<Language> Languages();
// The code of the dictionary in use; at first the locale's.
wxString CurrentLanguage();
// Uses the dictionary `code`; false, with nothing changed, where none has it.
bool SetLanguage(const wxString& code);

// Underlines the misspelled words of `field` as the user types (`on`), or
// none. Nothing happens where spelling is not available.
void SetChecking(wxTextCtrl* field, bool on);

// Lets go of `field` before it is destroyed. The toolkit hands a text view
// that is being destroyed a fresh buffer, and a checker still attached would
// start checking it there, on a view already half gone.
void Detach(wxTextCtrl* field);

bool IsCorrect(const wxString& word);
// The dictionary's suggestions for `word`, best first; at most `most`.
std::vector<wxString> Suggestions(const wxString& word, size_t most);
// The personal dictionary keeps `word` for good (the library's word list in
// the user's configuration folder).
void AddToDictionary(const wxString& word);
// `word` counts as correct until the program ends.
void IgnoreAll(const wxString& word);

// The stretches of `field` that are drawn underlined now, as [from, to)
// positions.
std::vector<std::pair<long, long>> Underlined(wxTextCtrl* field);

// The word of `text` at position `pos` (a caret just after a word is on it):
// letters and digits, with apostrophes and hyphens between them. False when
// there is none.
bool WordAt(const wxString& text, long pos, long& from, long& to);

}  // namespace spell
