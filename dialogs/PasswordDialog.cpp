/*
 * Provides the shared one-line entry dialog for passwords and codes: an optional label, an edit of
 * a given width, and OK and Cancel. Subclasses show their stored bytes through ShowText in
 * InitControls and name their member through Value(). OnOK checks the typed text and writes that
 * member only when the text passes.
 */
#include "PasswordDialog.h"

#include <algorithm>

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Texts.h"
#include "platform/Accessible.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "resource.h"

wxIMPLEMENT_ABSTRACT_CLASS(PasswordDialog, TvkrDialog);

PasswordDialog::PasswordDialog(wxWindow* parent, const wxString& caption, const wxString& label, long style,
                               const wxSize& minClient, int editWidth)
    : TvkrDialog(parent, caption, style) {
    auto* content = new wxBoxSizer(wxVERTICAL);
    // Without a label, a 3-unit gap takes the place of the label and its 2-unit gap.
    if (!label.empty()) {
        content->Add(new wxStaticText(this, wxID_ANY, label));
        content->AddSpacer(DuY(2));
    } else {
        content->AddSpacer(DuY(3));
    }
    m_passwordEdit = new wxTextCtrl(this, IDC_PASSWORD_EDIT);
    m_passwordEdit->SetMinSize(wxSize(DuX(editWidth), -1));
    SetAccessibleName(m_passwordEdit, label.empty() ? caption : label);
    content->Add(m_passwordEdit, 0, wxEXPAND);
    FinishLayout(content, minClient, Text(txt::kOK));
}

void PasswordDialog::ShowText(const std::string& bytes) {
    // ChangeValue sets the text without sending a text-change event.
    m_passwordEdit->ChangeValue(FromCp1252(bytes));
}

void PasswordDialog::OnOK() {
    std::string typed;
    // On failure the dialog stays open with focus back in the edit, and the member behind Value()
    // is left unchanged.
    if (!ReadTyped(typed)) {
        TvkrMessageBox(Text(txt::kPasswordCharsMessage), Text(txt::kUnsupportedCharsCaption),
                       wxOK | wxICON_EXCLAMATION, this);
        m_passwordEdit->SetFocus();
        return;
    }
    Value() = typed;
    EndWith(wxID_OK);
}

// The text must survive the roster file: only Windows-1252 characters, and
// no control characters, two of which (0x08, 0x18) would cut the stored
// password short so that the file could never be unlocked again.
bool PasswordDialog::ReadTyped(std::string& out) {
    // Conversion fails on any character outside Windows-1252. The byte check then refuses 0x00 to
    // 0x1F and 0x7F, so a typed tab (0x09) also makes OK refuse.
    if (!ToCp1252(m_passwordEdit->GetValue(), out)) return false;
    return std::none_of(out.begin(), out.end(),
                        [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}
