#pragma once
#include <string>

#include "TvkrDialog.h"

class wxTextCtrl;

// A dialog that asks for one line of text, a password or an access code, in
// an edit that shows what is typed (IDC_PASSWORD_EDIT). OK stores the text in
// the member that Value() names and ends the dialog; Cancel leaves the
// member as it was.
class PasswordDialog : public TvkrDialog {
protected:
    // `label` may be empty (no label above the edit). Sizes are in dialog
    // units.
    PasswordDialog(wxWindow* parent, const wxString& caption, const wxString& label, long style,
                   const wxSize& minClient, int editWidth);

    virtual std::string& Value() = 0;
    void ShowText(const std::string& bytes);
    void OnOK() override;

    wxTextCtrl* m_passwordEdit;

private:
    bool ReadTyped(std::string& out);

    wxDECLARE_ABSTRACT_CLASS(PasswordDialog);
};
