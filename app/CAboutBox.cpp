#include "CAboutBox.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "Art.h"
#include "Texts.h"
#include "resource.h"

namespace {

// The box's size in dialog units; the sizer may make it larger so that
// nothing is cut off with a large system font.
constexpr int kWidthDu = 250;
constexpr int kHeightDu = 54;
constexpr int kMarginDu = 7;

}  // namespace

CAboutBox::CAboutBox(wxWindow* parent, const wxString& version)
    : wxDialog(parent, IDD_ABOUTBOX, txt::kAboutCaption), m_version(version) {
    const int margin = ConvertDialogToPixels(wxSize(kMarginDu, 0)).x;

    auto* picture = new wxStaticBitmap(this, wxID_ANY, ArtBundle(IDB_ABOUT_PICTURE));
    // Set here rather than when the box is shown, so that the text is already
    // in place for anything that looks at the box before it appears.
    auto* versionText = new wxStaticText(this, IDC_ABOUT_VERSION, m_version);
    m_okButton = new wxButton(this, wxID_OK, txt::kOK);
    m_okButton->SetBitmap(ArtBundle(IDB_ABOUT_OK));
    m_okButton->SetDefault();
    SetEscapeId(wxID_OK);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(picture, wxSizerFlags().CenterVertical().Border(wxALL, margin));
    row->Add(versionText, wxSizerFlags(1).CenterVertical().Border(wxALL, margin));
    row->Add(m_okButton, wxSizerFlags().Top().Border(wxALL, margin));
    SetSizer(row);

    const wxSize fitted = row->GetMinSize();
    const wxSize template_ = ConvertDialogToPixels(wxSize(kWidthDu, kHeightDu));
    SetMinClientSize(fitted);
    SetClientSize(wxSize(std::max(fitted.x, template_.x), std::max(fitted.y, template_.y)));
    Layout();
    CentreOnParent();
}

int RunAboutBox(wxWindow* parent) {
    CAboutBox box(parent, txt::kVersion);
    return box.ShowModal();
}
