#pragma once
#include <wx/string.h>

#include "form/FormModel.h"

class wxFrame;

// The one document of the run: the form's model, whose title is the main
// window's caption. New and Open refill it in place; it is never replaced.
class CBRAXDoc : public FormModel {
public:
    CBRAXDoc() = default;

    // The document title; the frame caption is title + " - " + window title.
    void SetTitle(const wxString& title);
    wxString GetTitle() const;

    void AttachFrame(wxFrame* frame);

protected:
    void TitleChanged() override;

private:
    wxFrame* m_frame = nullptr;
};
