#include "TextMargins.h"

#include <dlfcn.h>

#include <wx/textctrl.h>

// wx sets margins on one-line controls only. The multi-line control is a GTK
// text view, whose margins GTK sets directly; the toolkit is loaded already,
// so the two setters are looked up in it rather than linked, which would
// need GTK's development files for two calls.
void SetMultiLineMargins(wxTextCtrl* text, int pixels) {
#ifdef __WXGTK__
    using Setter = void (*)(void* view, int margin);
    static const auto left = reinterpret_cast<Setter>(dlsym(RTLD_DEFAULT, "gtk_text_view_set_left_margin"));
    static const auto right = reinterpret_cast<Setter>(dlsym(RTLD_DEFAULT, "gtk_text_view_set_right_margin"));
    void* view = text->GetConnectWidget();
    if (!view || !text->IsMultiLine()) return;
    if (left) left(view, pixels);
    if (right) right(view, pixels);
#else
    text->SetMargins(pixels, -1);
#endif
}
