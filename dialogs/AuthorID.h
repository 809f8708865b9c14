#pragma once
#include <string>

#include "AuthorIdentity.h"
#include "TvkrDialog.h"

class wxTextCtrl;

// Sets the author name from which character IDs are formed. The owner sets
// m_identity's name before running the dialog; while the user types, the ID
// field (read-only) shows the prefix the identity derives from the name. On
// wxID_OK m_identity holds the typed name (Windows-1252 bytes); only the name
// is meant to travel back.
class AuthorID : public TvkrDialog {
public:
    explicit AuthorID(wxWindow* parent = nullptr);

    AuthorIdentity m_identity;

protected:
    void InitControls() override;
    void OnOK() override;

private:
    void OnNameChanged(wxCommandEvent&) { ShowPrefix(); }
    void ShowPrefix();
    // The name field as roster bytes; false when it holds a character the
    // code page has not got (`out` then holds what could be converted).
    bool ReadName(std::string& out) const;

    wxTextCtrl* m_nameEdit;    // IDC_AUTHOR_NAME
    wxTextCtrl* m_prefixEdit;  // IDC_AUTHOR_PREFIX

    wxDECLARE_CLASS(AuthorID);
};
