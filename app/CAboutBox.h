#pragma once
#include <wx/dialog.h>

class wxButton;

// The about box: the program's picture, its version and an OK button.
class CAboutBox : public wxDialog {
public:
    CAboutBox(wxWindow* parent, const wxString& version);

    wxString m_version;

private:
    wxButton* m_okButton = nullptr;
};

// Shows the about box with the program's version, modally.
int RunAboutBox(wxWindow* parent);
