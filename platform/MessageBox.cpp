#include "MessageBox.h"

#include <wx/msgdlg.h>

int TvkrMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent) {
    wxMessageDialog dialog(parent, text, caption, style);
    return dialog.ShowModal();
}
