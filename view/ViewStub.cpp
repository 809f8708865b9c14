// Temporary stand-in while the pieces the form needs land; removed then.
#include "CBRAXView.h"

#include "app/CBRAXDoc.h"
#include "FormLayout.h"

wxBEGIN_EVENT_TABLE(CBRAXView, wxPanel)
wxEND_EVENT_TABLE()

CBRAXView::CBRAXView(wxWindow* parent, CBRAXDoc* doc) : wxPanel(parent, wxID_ANY), m_doc(doc) {
    m_doc->AttachView(this);
}
wxSize CBRAXView::GetFormSize() const {
    return ConvertDialogToPixels(wxSize(form::kFormSize.w, form::kFormSize.h));
}
void CBRAXView::OnInitialUpdate() {}
bool CBRAXView::OpenRosterFile(const wxString&, const wxString&) { return true; }
void CBRAXView::SetEditButtons(bool) {}
