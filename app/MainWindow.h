#pragma once
#include <wx/string.h>

class CBRAXDoc;
class CMainFrame;

// Builds and shows the main window for `doc` the way the program starts:
// with `fileArg` (a path, relative to the current directory or absolute) the
// view opens that roster file, otherwise the document starts new; then the
// view's first update runs and the frame is fitted to the form. A file that
// does not load is reported by the view and the program goes on with a new
// document. The frame is the caller's (destroy it with Destroy()); `doc` must
// outlive it.
CMainFrame* CreateMainWindow(CBRAXDoc& doc, const wxString& fileArg = wxString());
