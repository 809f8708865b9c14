/*
 * Maps picture ids to bundles drawn from compiled-in SVG, renders the main icon at the fixed sizes
 * an icon bundle needs, and recolours single-colour icons. InkedIfMonochrome renders the bundle at
 * one and two times the size, and Inked and IsMonochrome then decide per bitmap whether to paint
 * it in the ink.
 */
#include "Art.h"

#include <cstdlib>

#include <wx/image.h>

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
        case IDB_TOOL_EXPORT:
            return wxBitmapBundle::FromSVG(kSvgToolExport, wxSize(16, 16));
        case IDB_TOOL_LOCK:
            return wxBitmapBundle::FromSVG(kSvgToolLock, wxSize(16, 16));
        case IDB_TOOL_UNLOCK:
            return wxBitmapBundle::FromSVG(kSvgToolUnlock, wxSize(16, 16));
        case IDB_TOOL_STORIES:
            return wxBitmapBundle::FromSVG(kSvgToolStories, wxSize(16, 16));
        default:
            return wxBitmapBundle();
    }
}

wxIconBundle AppIconBundle() {
    const wxBitmapBundle art = ArtBundle(IDI_MAINFRAME);
    wxIconBundle icons;
    // Each size is rendered from the one SVG, so 16 through 256 all stay sharp.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icons.AddIcon(art.GetIcon(wxSize(size, size)));
    return icons;
}

namespace {

// One colour everywhere the icon shows (shaded only by its alpha), as a
// symbolic icon drawn without the theme's colours comes out.
bool IsMonochrome(const wxImage& image) {
    // Without an alpha channel there is no shading to keep, so such an image never counts as one
    // colour.
    if (!image.IsOk() || !image.HasAlpha()) return false;
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.GetAlpha();
    const size_t pixels = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
    int first = -1;
    for (size_t i = 0; i < pixels; ++i) {
        if (alpha[i] < 16) continue;  // edges blend into nothing
        if (first < 0) first = static_cast<int>(i);
        for (int c = 0; c < 3; ++c) {
            // Each channel may differ from the first visible pixel by up to 24: red 100 against
            // 130 differs by 30 and rejects the image.
            if (std::abs(rgb[3 * i + c] - rgb[3 * first + c]) > 24) return false;
        }
    }
    // An image with no visible pixel is not monochrome, and is left as it is.
    return first >= 0;
}

wxBitmap Inked(const wxBitmap& bitmap, const wxColour& ink) {
    wxImage image = bitmap.ConvertToImage();
    if (!IsMonochrome(image)) return bitmap;
    // Only colour changes; alpha stays, so the shading survives.
    image.SetRGB(wxRect(image.GetSize()), ink.Red(), ink.Green(), ink.Blue());
    wxBitmap inked(image);
    // Keeps a doubled bitmap at its logical size in the new bundle.
    inked.SetScaleFactor(bitmap.GetScaleFactor());
    return inked;
}

}  // namespace

wxBitmapBundle InkedIfMonochrome(const wxBitmapBundle& icon, const wxColour& ink, const wxSize& size) {
    if (!icon.IsOk()) return icon;
    wxVector<wxBitmap> bitmaps;
    for (int scale : {1, 2}) {
        const wxBitmap bitmap = icon.GetBitmap(size * scale);
        if (!bitmap.IsOk()) continue;
        bitmaps.push_back(Inked(bitmap, ink));
    }
    // Sizes that fail to render are skipped; if none render, the icon comes back unchanged.
    return bitmaps.empty() ? icon : wxBitmapBundle::FromBitmaps(bitmaps);
}
