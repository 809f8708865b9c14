#include "Art.h"

#include "ArtSvg.h"
#include "resource.h"

wxBitmapBundle ArtBundle(int id) {
    switch (id) {
        case IDI_MAINFRAME:
            return wxBitmapBundle::FromSVG(kSvgMainIcon, wxSize(32, 32));
        case IDB_ABOUT_OK:
            return wxBitmapBundle::FromSVG(kSvgAboutOk, wxSize(16, 16));
        case IDB_ABOUT_PICTURE:
            return wxBitmapBundle::FromSVG(kSvgAboutPicture, wxSize(64, 64));
        default:
            return wxBitmapBundle();
    }
}

wxIconBundle AppIconBundle() {
    const wxBitmapBundle art = ArtBundle(IDI_MAINFRAME);
    wxIconBundle icons;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icons.AddIcon(art.GetIcon(wxSize(size, size)));
    return icons;
}
