#include "UnlockPassword.h"

#include "Roster.h"
#include "Texts.h"

wxIMPLEMENT_CLASS(UnlockPassword, PasswordDialog);

UnlockPassword::UnlockPassword(wxWindow* parent)
    : PasswordDialog(parent, Text(txt::kUnlockPasswordCaption), Text(txt::kUnlockPasswordLabel), wxCAPTION, wxSize(158, 50), 114) {}

void UnlockPassword::InitControls() {
    // The reset code is the locked state, not something the user typed.
    ShowText(m_code == kResetAccessCode ? std::string() : m_code);
}
