#pragma once
// What the form asks of the window that holds it: the recent-file list, the
// menu bar and the status bar are the frame's.
#include <wx/string.h>

class FormHost {
public:
    virtual ~FormHost() = default;
    // A roster file was opened or saved under a new name.
    virtual void RememberFile(const wxString& path) = 0;
    // A file of the recent-file list could not be opened and has gone.
    virtual void ForgetFile(const wxString& path) = 0;
    // A fresh copy of the main menu, as entering author edit mode gives it.
    virtual void ResetMenuBar() = 0;
    // Puts `text` in the window's status bar, where it stays until something
    // else is shown there.
    virtual void ShowStatus(const wxString& text) = 0;
};
