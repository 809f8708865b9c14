#pragma once

class wxTextCtrl;

// Leaves `pixels` of room between the border of a multi-line text control and
// its text, as one-line controls have; the toolkit sets none on its own.
void SetMultiLineMargins(wxTextCtrl* text, int pixels);
