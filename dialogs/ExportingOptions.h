#pragma once
#include <array>

#include "TvkrDialog.h"

class wxCheckBox;

// Chooses the fields of the export: one check box per entry of m_fields
// (IDC_EXPORT_FIRST + i), in the order of the export's blocks, and whether
// only the characters the list shows are exported (IDC_EXPORT_ONLY_LISTED).
// The owner sets the members before running the dialog and copies them back
// on wxID_OK only; Cancel leaves them as they were set.
class ExportingOptions : public TvkrDialog {
public:
    static constexpr size_t kFieldCount = 12;

    explicit ExportingOptions(wxWindow* parent = nullptr);

    // Every field, as in a new document, until the owner says otherwise.
    std::array<bool, kFieldCount> m_fields;
    // Off: every character, as the export always wrote.
    bool m_onlyListed = false;

protected:
    void InitControls() override;
    void OnOK() override;

private:
    std::array<wxCheckBox*, kFieldCount> m_boxes;
    wxCheckBox* m_onlyListedBox;

    wxDECLARE_CLASS(ExportingOptions);
};
