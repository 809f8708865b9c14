#include "TextMargins.h"

#include <wx/textctrl.h>

// A Windows edit control takes its margins as one-line ones do.
void SetMultiLineMargins(wxTextCtrl* text, int pixels) { text->SetMargins(pixels, -1); }
