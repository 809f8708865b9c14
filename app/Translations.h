#pragma once
// The user's language: wx's own texts (catalog wxstd-3.2, from Debian's
// wx3.2-i18n) and the program's (catalog tvkr).
#include <wx/string.h>

// Loads the catalogs for `language` (a wx language name such as "de"; empty
// for the user's, from the environment) and makes txt::UiText show them.
// Catalogs are looked up in <folder>/<lang>/LC_MESSAGES/ for share/locale
// above the program (the installed prefix's, or the build tree's), then in
// `extraFolder` when given, then where wx looks. English needs none.
void SetUpTranslations(const wxString& language = wxString(), const wxString& extraFolder = wxString());

// English again, for the program's texts and wx's.
void DropTranslations();
