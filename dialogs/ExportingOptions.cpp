/*
 * Builds the export options dialog: twelve check boxes in a labelled group, created in field order
 * with consecutive IDs, plus one box for listed characters only. InitControls copies m_fields and
 * m_onlyListed into the boxes each time the dialog is shown. OnOK copies the boxes back before
 * ending with wxID_OK, so the members change only on OK.
 */
#include "ExportingOptions.h"

#include <algorithm>
#include <iterator>

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "Texts.h"
#include "resource.h"

wxIMPLEMENT_CLASS(ExportingOptions, TvkrDialog);

// The constructor indexes both the control IDs and the label table by field, so each must give
// exactly one entry per field.
static_assert(IDC_EXPORT_LAST - IDC_EXPORT_FIRST + 1 == ExportingOptions::kFieldCount);
static_assert(std::size(txt::kExportCheckBoxes) == ExportingOptions::kFieldCount);

ExportingOptions::ExportingOptions(wxWindow* parent)
    : TvkrDialog(parent, Text(txt::kExportCaption), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    m_fields.fill(true);

    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, Text(txt::kExportGroup));
    wxStaticBox* box = group->GetStaticBox();
    for (size_t i = 0; i < kFieldCount; ++i) {
        m_boxes[i] = new wxCheckBox(box, IDC_EXPORT_FIRST + static_cast<int>(i), Text(txt::kExportCheckBoxes[i]));
    }
    // The boxes stand 14 dialog units apart, or closer to their own height
    // where the theme draws them taller.
    const int gap = std::max(DuY(2), DuY(14) - m_boxes[0]->GetBestSize().y);
    // Each box gets the gap above it and at its sides, and one more gap follows the last. With
    // boxes 10 dialog units tall the gap is 4 units; boxes 12 or more units tall still get 2.
    for (wxCheckBox* check : m_boxes) group->Add(check, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    group->AddSpacer(gap);
    m_onlyListedBox = new wxCheckBox(this, IDC_EXPORT_ONLY_LISTED, Text(txt::kExportOnlyListed));
    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(group, 1, wxEXPAND);
    content->Add(m_onlyListedBox, 0, wxTOP, DuY(6));
    // The Export button's floor is 44 by 14 dialog units instead of the default 50 by 14.
    FinishLayout(content, wxSize(112, 214), Text(txt::kExportButton), wxSize(44, 14));
}

void ExportingOptions::InitControls() {
    for (size_t i = 0; i < kFieldCount; ++i) m_boxes[i]->SetValue(m_fields[i]);
    m_onlyListedBox->SetValue(m_onlyListed);
}

void ExportingOptions::OnOK() {
    for (size_t i = 0; i < kFieldCount; ++i) m_fields[i] = m_boxes[i]->GetValue();
    m_onlyListed = m_onlyListedBox->GetValue();
    EndWith(wxID_OK);
}
