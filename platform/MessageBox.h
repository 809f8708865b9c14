#pragma once
#include <wx/string.h>

class wxWindow;

// Every message of the program goes through here, so that one place decides
// how a message looks and tests can answer it with wxTEST_DIALOG.
// `style` takes the wxMessageDialog flags (wxOK, wxOK | wxCANCEL, wxYES_NO,
// wxICON_ERROR, ...). Returns the id of the button pressed: wxID_OK,
// wxID_CANCEL, wxID_YES or wxID_NO.
int TvkrMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent = nullptr);

// Labels for the buttons of a question whose answers are not plain Yes and
// No: `yes` and `no` name the wxYES_NO buttons (`yes` names OK with wxOK),
// `cancel` the wxCANCEL one; an empty label keeps the standard one.
struct MessageButtons {
    wxString yes;
    wxString no;
    wxString cancel;
};
int TvkrMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent,
                   const MessageButtons& buttons);

// A name as a message shows it: a very long one keeps its start and its end
// around an ellipsis, so the message stays narrower than the screen.
wxString ShortenForMessage(const wxString& name, size_t maxLength = 60);
