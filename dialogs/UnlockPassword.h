#pragma once
#include <string>

#include "PasswordDialog.h"

// Asks for the author access code. The owner presets m_code with the
// roster's stored code; the edit starts empty while that is the reset code,
// and otherwise shows it. On wxID_OK m_code holds the typed text.
class UnlockPassword : public PasswordDialog {
public:
    explicit UnlockPassword(wxWindow* parent = nullptr);

    std::string m_code;

protected:
    void InitControls() override;
    std::string& Value() override { return m_code; }

    wxDECLARE_CLASS(UnlockPassword);
};
