#pragma once
#include <wx/dialog.h>

class wxButton;
class wxSizer;

// Base of the program's modal dialogs. It owns the margins and the button
// row and lays everything out in dialog units, so the dialogs grow with the
// system font instead of clipping their labels.
//
// A derived dialog builds its controls in its constructor, hands them to
// FinishLayout, fills them from its members in InitControls (called each time
// the dialog is shown) and reads them back in OnOK.
class TvkrDialog : public wxDialog {
public:
    // Ends the dialog with `code`. A dialog shown without a modal loop (as
    // the test hook does, or with Show()) keeps the code as its return code
    // and hides, so callers can tell "closed with OK" from "still open".
    void EndWith(int code);

protected:
    // `style` is wxCAPTION, plus wxSYSTEM_MENU | wxCLOSE_BOX for the dialogs
    // that have a close box.
    TvkrDialog(wxWindow* parent, const wxString& caption, long style);

    wxSize DuSize(int w, int h) const;
    int DuX(int w) const { return DuSize(w, 0).x; }
    int DuY(int h) const { return DuSize(0, h).y; }

    // Places `content` inside the margins, the OK and Cancel buttons centred
    // below it in the platform's order (OK is the default button), and fits
    // the dialog around them.
    // `minClient` and `button` are minimum sizes in dialog units; the natural
    // size of the controls wins where it is larger.
    void FinishLayout(wxSizer* content, const wxSize& minClient, const wxString& okLabel,
                      const wxSize& button = wxSize(50, 14));
    // For dialogs whose buttons stand elsewhere: MakeButtons creates OK (the
    // default button, labelled `okLabel`) and, with `cancel`, Cancel, each at
    // least `button` dialog units, in a sizer of `orient` (a row in the
    // platform's order, a column OK first), for the dialog to place in
    // `content`; FinishLayout then fits the dialog around `content`.
    wxSizer* MakeButtons(const wxString& okLabel, bool cancel, int orient, const wxSize& button = wxSize(50, 14));
    void FinishLayout(wxSizer* content, const wxSize& minClient);

    virtual void InitControls() {}
    // The OK button. Ends the dialog with wxID_OK unless overridden.
    virtual void OnOK() { EndWith(wxID_OK); }

    // Shorthand for the user-visible texts, which are UTF-8.
    static wxString Text(const char* utf8) { return wxString::FromUTF8(utf8); }

private:
    void OnInitDialogEvent(wxInitDialogEvent& event);
    void OnOKButton(wxCommandEvent&) { OnOK(); }
    void OnCancelButton(wxCommandEvent&) { EndWith(wxID_CANCEL); }

    wxDECLARE_ABSTRACT_CLASS(TvkrDialog);
    wxDECLARE_EVENT_TABLE();
};
