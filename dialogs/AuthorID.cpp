#include "AuthorID.h"

#include <algorithm>

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Texts.h"
#include "platform/Accessible.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "resource.h"

wxIMPLEMENT_CLASS(AuthorID, TvkrDialog);

AuthorID::AuthorID(wxWindow* parent) : TvkrDialog(parent, Text(txt::kAuthorIdCaption), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    m_nameEdit = new wxTextCtrl(this, IDC_AUTHOR_NAME);
    m_prefixEdit = new wxTextCtrl(this, IDC_AUTHOR_PREFIX, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxTE_READONLY);
    m_nameEdit->SetMinSize(wxSize(DuX(108), -1));
    m_prefixEdit->SetMinSize(wxSize(DuX(107), -1));
    m_nameEdit->Bind(wxEVT_TEXT, &AuthorID::OnNameChanged, this);
    SetAccessibleName(m_nameEdit, Text(txt::kAuthorNameLabel));
    SetAccessibleName(m_prefixEdit, Text(txt::kAuthorIdLabel));

    // The labels end where the edits begin, one above the other.
    auto* fields = new wxFlexGridSizer(2, DuY(5), DuX(4));
    fields->Add(new wxStaticText(this, wxID_ANY, Text(txt::kAuthorNameLabel)), 0,
                wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    fields->Add(m_nameEdit, 0, wxEXPAND);
    fields->Add(new wxStaticText(this, wxID_ANY, Text(txt::kAuthorIdLabel)), 0,
                wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    fields->Add(m_prefixEdit, 0, wxEXPAND);

    // OK and Cancel stand beside the fields; the note runs under both.
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(fields, 1, wxALIGN_TOP);
    top->AddSpacer(DuX(8));
    top->Add(MakeButtons(Text(txt::kOK), true, wxVERTICAL), 0, wxALIGN_TOP);

    auto* note = new wxStaticText(this, wxID_ANY, Text(txt::kAuthorIdNote));
    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(top, 0, wxEXPAND);
    content->AddSpacer(DuY(6));
    content->Add(note, 0, wxEXPAND);
    // The note wraps to the width the fields and buttons take.
    note->Wrap(std::max(DuX(213), top->CalcMin().x));
    FinishLayout(content, wxSize(227, 76));
}

void AuthorID::InitControls() {
    m_nameEdit->ChangeValue(FromCp1252(m_identity.GetName()));
    // As if the name had just been typed: the ID follows the name.
    ShowPrefix();
    // Selected, as a dialog's first field is: typing replaces the name.
    m_nameEdit->SetFocus();
    m_nameEdit->SelectAll();
}

// The identity starts over from "Guest" each time, so the prefix is always
// the one the whole name gives (an emptied name gives an empty ID).
void AuthorID::ShowPrefix() {
    std::string name;
    ReadName(name);
    m_identity.SetName("Guest");
    m_identity.SetName(name);
    m_prefixEdit->ChangeValue(FromCp1252(m_identity.GetPrefix()));
}

bool AuthorID::ReadName(std::string& out) const {
    std::string bytes;
    const bool ok = ToCp1252(m_nameEdit->GetValue(), bytes);
    // Invisible control characters (a pasted tab or line break) are no part
    // of a name.
    out.clear();
    std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(out),
                 [](unsigned char c) { return c >= 0x20 && c != 0x7F; });
    return ok;
}

void AuthorID::OnOK() {
    std::string name;
    if (!ReadName(name)) {
        TvkrMessageBox(Text(txt::kAuthorNameCharsMessage), Text(txt::kUnsupportedCharsCaption),
                       wxOK | wxICON_EXCLAMATION, this);
        m_nameEdit->SetFocus();
        return;
    }
    m_identity.SetName(name);
    EndWith(wxID_OK);
}
