#include "MainWindow.h"

#include <wx/filename.h>

#include "CBRAXDoc.h"
#include "view/CBRAXView.h"
#include "CMainFrame.h"

CMainFrame* CreateMainWindow(CBRAXDoc& doc, const wxString& fileArg) {
    auto* frame = new CMainFrame(&doc);
    CBRAXView* view = frame->GetView();

    bool opened = false;
    if (!fileArg.empty()) {
        wxFileName file(fileArg);
        file.MakeAbsolute();
        opened = view->OpenRosterFile(file.GetFullName(), file.GetFullPath());
    }
    doc.m_openedByFramework = opened;
    if (!opened) doc.OnNewDocument();

    view->OnInitialUpdate();
    frame->FitToView();
    frame->Show();
    return frame;
}
