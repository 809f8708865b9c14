#include "CBRAXView.h"

#include "app/CBRAXDoc.h"

CBRAXView::CBRAXView(wxWindow* parent, CBRAXDoc* doc) : wxPanel(parent, wxID_ANY), m_doc(doc) {
    m_doc->AttachView(this);
}

void CBRAXView::OnInitialUpdate() {}
void CBRAXView::OpenRosterFile(const wxString&, const wxString&) {}
void CBRAXView::SetEditButtons(bool) {}
