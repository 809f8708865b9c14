#pragma once
#include <wx/string.h>

class wxWindow;

// Every message of the program goes through here, so that one place decides
// how a message looks and tests can answer it with wxTEST_DIALOG.
// `style` takes the wxMessageDialog flags (wxOK, wxOK | wxCANCEL, wxYES_NO,
// wxICON_ERROR, ...). Returns the id of the button pressed: wxID_OK,
// wxID_CANCEL, wxID_YES or wxID_NO.
int TvkrMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent = nullptr);
