// Where the form's controls sit. At the template's size every control is
// where the template puts it; a larger window gives its extra width half to
// the Character Information group (Notes grows) and half to the Character
// List, and its extra height to Notes and the list. Everything else keeps its
// place relative to its group. A shorter window takes its missing height from
// Notes and the list, down to GetMinFormSize(); the frame scrolls the form
// below that.
#include "CBRAXView.h"

#include <algorithm>

#include <wx/listbox.h>

#include "FormLayout.h"
#include "StepArrows.h"

wxWindow* CBRAXView::Place(wxWindow* window, const form::DuRect& rect, Anchor anchor) {
    const wxRect pixels(ConvertDialogToPixels(wxPoint(rect.x, rect.y)), ConvertDialogToPixels(wxSize(rect.w, rect.h)));
    m_placed.push_back({window, pixels, anchor});
    return window;
}

wxSize CBRAXView::GetMinFormSize() const {
    const wxSize form = GetFormSize();
    const int notes = ConvertDialogToPixels(wxSize(0, form::kFields[form::FieldIndex(RecordField::Notes)].editRect.h)).y;
    const int least = ConvertDialogToPixels(wxSize(0, form::kNotesMinHeight)).y;
    return wxSize(form.x, form.y - (notes - least));
}

void CBRAXView::PlaceControls() {
    const wxSize form = GetFormSize();
    const wxSize client = GetClientSize();
    const int wider = std::max(0, client.x - form.x);
    // Negative where the window is shorter than the template.
    const int taller = std::max(GetMinFormSize().y, client.y) - form.y;
    const int left = wider / 2;
    const int right = wider - left;
    const int arrowsWidth = m_searchByArrows ? m_searchByArrows->GetBestSize().x : 0;

    for (const Placed& p : m_placed) {
        wxRect r = p.rect;
        switch (p.anchor) {
            case Anchor::Fixed: break;
            case Anchor::InfoGroup:
            case Anchor::Notes:
                r.width += left;
                r.height += taller;
                break;
            case Anchor::InfoBottom: r.y += taller; break;
            case Anchor::ListGroup:
            case Anchor::List:
                r.x += left;
                r.width += right;
                r.height += taller;
                break;
            case Anchor::SearchGroup:
                r.x += left;
                r.y += taller;
                r.width += right;
                break;
            case Anchor::Search:
                r.x += left;
                r.y += taller;
                break;
        }
        // "Search By" shares its place with its arrows, which take its right end.
        if (p.window == m_searchBy) r.width -= arrowsWidth;
        if (p.window == m_searchByArrows) {
            r.x += r.width - arrowsWidth;
            r.width = arrowsWidth;
        }
        p.window->SetSize(r);
    }
}

void CBRAXView::OnFormSize(wxSizeEvent& event) {
    PlaceControls();
    event.Skip();
}
