#include "MainWindow.h"

#include <wx/filename.h>

#include "CBRAXDoc.h"
#include "view/CBRAXView.h"
#include "CMainFrame.h"
#include "platform/Cp1252.h"
#include "form/RosterPreload.h"

CMainFrame* CreateMainWindow(CBRAXDoc& doc, const wxString& fileArg) {
    wxFileName file(fileArg);
    if (!fileArg.empty()) {
        file.MakeAbsolute();
        // Read while the window is built (main() may have started it).
        preload::Start(ToFsPath(file.GetFullPath()));
    }
    auto* frame = new CMainFrame(&doc);
    CBRAXView* view = frame->GetView();

    bool opened = false;
    if (!fileArg.empty()) opened = view->OpenRosterFile(file.GetFullName(), file.GetFullPath());
    // Not opened (refused, or not a roster): what was read goes.
    preload::Discard();
    doc.m_openedByFramework = opened;
    if (!opened) doc.OnNewDocument();

    view->OnInitialUpdate();
    frame->FitToView();
    frame->Show();
    return frame;
}
