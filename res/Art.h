#pragma once
#include <wx/bmpbndl.h>
#include <wx/iconbndl.h>

// The program's own pictures, drawn from SVG so that they stay sharp at any
// size. `id` is IDI_MAINFRAME, IDB_ABOUT_OK or IDB_ABOUT_PICTURE; any other
// id gives an empty bundle.
wxBitmapBundle ArtBundle(int id);

// The main icon at the sizes window managers and task bars ask for.
wxIconBundle AppIconBundle();
