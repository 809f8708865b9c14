/*
 * Shows each message as a modal wxMessageDialog and returns the id of the button pressed. The
 * second overload first relabels the buttons that the style flags create, keeping the standard
 * label wherever a given one is empty. ShortenForMessage cuts a long name down to its start and
 * end around an ellipsis.
 */
#include "MessageBox.h"

#include <wx/msgdlg.h>

int TvkrMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent) {
    wxMessageDialog dialog(parent, text, caption, style);
    return dialog.ShowModal();
}

int TvkrMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent,
                   const MessageButtons& buttons) {
    wxMessageDialog dialog(parent, text, caption, style);
    const auto label = [](const wxString& own, const wxString& standard) {
        return wxMessageDialog::ButtonLabel(own.empty() ? standard : own);
    };
    const wxString cancel = label(buttons.cancel, _("Cancel")).GetAsString();
    // The flag checks go from the most buttons to the fewest: Yes/No/Cancel, Yes/No, OK/Cancel,
    // then OK alone, where `yes` names OK.
    if (style & wxYES_NO) {
        if (style & wxCANCEL)
            dialog.SetYesNoCancelLabels(label(buttons.yes, _("&Yes")), label(buttons.no, _("&No")), cancel);
        else
            dialog.SetYesNoLabels(label(buttons.yes, _("&Yes")), label(buttons.no, _("&No")));
    } else if (style & wxCANCEL) {
        dialog.SetOKCancelLabels(label(buttons.yes, _("OK")), cancel);
    } else {
        dialog.SetOKLabel(label(buttons.yes, _("OK")));
    }
    return dialog.ShowModal();
}

wxString ShortenForMessage(const wxString& name, size_t maxLength) {
    if (name.length() <= maxLength) return name;
    // One place goes to the ellipsis and the rest is split, with the tail taking the odd one. With
    // maxLength 60, head is 29 and tail is 30, so the result is 29 + 1 + 30 = 60 characters.
    const size_t head = (maxLength - 1) / 2;
    const size_t tail = maxLength - 1 - head;
    return name.Left(head) + wxString::FromUTF8("\u2026") + name.Right(tail);
}
