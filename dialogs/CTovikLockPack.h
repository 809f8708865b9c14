#pragma once
#include <string>

#include "PasswordDialog.h"

// Asks for the password of a roster file, for locking and for unlocking.
// The edit starts with m_password; on wxID_OK m_password holds the text
// exactly as typed (Windows-1252 bytes, blanks kept, possibly empty).
class CTovikLockPack : public PasswordDialog {
public:
    explicit CTovikLockPack(wxWindow* parent = nullptr);

    std::string m_password;

protected:
    void InitControls() override { ShowText(m_password); }
    std::string& Value() override { return m_password; }

    wxDECLARE_CLASS(CTovikLockPack);
};
