#pragma once
#include <vector>

#include <wx/string.h>

#include "TvkrDialog.h"

class wxListBox;
class wxStaticText;

// What an import will do, before anything is added: how many characters
// (IDC_IMPORT_SUMMARY), the columns left out (IDC_IMPORT_IGNORED), and every
// row that cannot be added with why (IDC_IMPORT_REFUSED, a list that
// scrolls). The owner words the lines; OK ("Import") adds, Cancel adds
// nothing. With nothing to add OK is unavailable.
class ImportPreview : public TvkrDialog {
public:
    ImportPreview(wxWindow* parent, const wxString& summary, const wxString& ignored,
                  const std::vector<wxString>& refused, bool canAdd);

private:
    wxStaticText* m_summary;
    wxStaticText* m_ignored;
    wxListBox* m_refused;

    wxDECLARE_CLASS(ImportPreview);
};
