#pragma once
#include "TvkrDialog.h"

class wxTextCtrl;

// Looks up what the user types on one of four web sites, in the default
// browser. The opening command sets m_searchKind (0 dictionary, 1 Wikipedia,
// 2 Google, 3 thesaurus), which gives the caption; "Go Get It" opens the
// site's page for the text and closes the dialog; Cancel opens nothing.
class CWebSearch : public TvkrDialog {
public:
    explicit CWebSearch(wxWindow* parent = nullptr);

    int m_searchKind = 0;

protected:
    void InitControls() override;
    void OnOK() override;

private:
    wxTextCtrl* m_text;

    wxDECLARE_CLASS(CWebSearch);
};
