#include "TvkrDialog.h"

#include <algorithm>
#include <vector>

#include <wx/button.h>
#include <wx/sizer.h>

#include "Texts.h"

namespace {
constexpr int kMargin = 7;         // around the dialog's contents
constexpr int kAboveButtons = 5;   // between the contents and the buttons
constexpr int kButtonStackGap = 3; // between OK and Cancel one above the other
}  // namespace

wxIMPLEMENT_ABSTRACT_CLASS(TvkrDialog, wxDialog);

wxBEGIN_EVENT_TABLE(TvkrDialog, wxDialog)
    EVT_INIT_DIALOG(TvkrDialog::OnInitDialogEvent)
    EVT_BUTTON(wxID_OK, TvkrDialog::OnOKButton)
    EVT_BUTTON(wxID_CANCEL, TvkrDialog::OnCancelButton)
wxEND_EVENT_TABLE()

TvkrDialog::TvkrDialog(wxWindow* parent, const wxString& caption, long style)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, style) {}

wxSize TvkrDialog::DuSize(int w, int h) const {
    return ConvertDialogToPixels(wxSize(w, h));
}

void TvkrDialog::EndWith(int code) {
    if (IsModal()) {
        EndModal(code);
        return;
    }
    SetReturnCode(code);
    Hide();
}

void TvkrDialog::FinishLayout(wxSizer* content, const wxSize& minClient, const wxString& okLabel,
                              const wxSize& button) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(content, 1, wxEXPAND);
    column->AddSpacer(DuY(kAboveButtons));
    column->Add(MakeButtons(okLabel, true, wxHORIZONTAL, button), 0, wxALIGN_CENTER_HORIZONTAL);
    FinishLayout(column, minClient);
}

wxSizer* TvkrDialog::MakeButtons(const wxString& okLabel, bool cancel, int orient, const wxSize& button) {
    auto* ok = new wxButton(this, wxID_OK, okLabel);
    std::vector<wxButton*> buttons{ok};
    if (cancel) buttons.push_back(new wxButton(this, wxID_CANCEL, Text(txt::kCancel)));
    // The template's button size is a floor only: a taller theme button or a
    // longer label must not be squeezed.
    const wxSize floor = DuSize(button.x, button.y);
    for (wxButton* b : buttons) {
        const wxSize best = b->GetBestSize();
        b->SetMinSize(wxSize(std::max(floor.x, best.x), std::max(floor.y, best.y)));
    }
    ok->SetDefault();
    if (orient == wxHORIZONTAL) {
        // Side by side in the order and with the spacing of the platform
        // (here Cancel left of OK).
        auto* row = new wxStdDialogButtonSizer;
        for (wxButton* b : buttons) row->AddButton(b);
        row->Realize();
        return row;
    }
    // One above the other, OK first, as close as the template has them, and
    // of one width.
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (wxButton* b : buttons) {
        if (b != ok) column->AddSpacer(DuY(kButtonStackGap));
        column->Add(b, 0, wxEXPAND);
    }
    return column;
}

void TvkrDialog::FinishLayout(wxSizer* content, const wxSize& minClient) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(DuY(kMargin));
    column->Add(content, 1, wxEXPAND);
    column->AddSpacer(DuY(kMargin));

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->AddSpacer(DuX(kMargin));
    top->Add(column, 1, wxEXPAND);
    top->AddSpacer(DuX(kMargin));
    top->SetMinSize(DuSize(minClient.x, minClient.y));

    SetSizerAndFit(top);
    CentreOnParent();
}

void TvkrDialog::OnInitDialogEvent(wxInitDialogEvent& event) {
    InitControls();
    event.Skip();
}
