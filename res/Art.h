#pragma once
#include <wx/bmpbndl.h>
#include <wx/colour.h>
#include <wx/iconbndl.h>

// The program's own pictures, drawn from SVG so that they stay sharp at any
// size. `id` is IDI_MAINFRAME, an IDB_ABOUT_… or an IDB_TOOL_… picture; any
// other id gives an empty bundle.
wxBitmapBundle ArtBundle(int id);

// The main icon at the sizes window managers and task bars ask for.
wxIconBundle AppIconBundle();

// `icon` at `size` (and twice that) in `ink` where it is one colour shaded
// only by its alpha, as a theme's symbolic icons are: the theme paints those
// in its text colour, so they show on dark backgrounds as well as on light
// ones. A coloured icon is left as it is.
wxBitmapBundle InkedIfMonochrome(const wxBitmapBundle& icon, const wxColour& ink, const wxSize& size);
