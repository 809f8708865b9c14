// The program as a user starts it, for view_bench's ProgramStart: main(),
// the toolkit, the settings, the window and the roster named on the command
// line, all as the program does them, with one addition. Once the character
// list has painted on screen (with its lines, when TVKR_PROBE_LINES is set),
// a byte goes to the file descriptor named by TVKR_PROBE_FD and the program
// ends.
#include <unistd.h>

#include <cstdlib>

#include <wx/app.h>

#include "app/CBRAXApp.h"
#include "app/CMainFrame.h"
#include "view/CBRAXView.h"
#include "view/CharacterListBox.h"

namespace {

class ProbeApp : public CBRAXApp {
public:
    bool OnInit() override {
        if (!CBRAXApp::OnInit()) return false;
        auto* frame = static_cast<CMainFrame*>(GetTopWindow());
        CharacterListBox* list = frame->GetView()->GetCharacterList();
        const bool wantLines = std::getenv("TVKR_PROBE_LINES") != nullptr;
        list->Bind(wxEVT_PAINT, [frame, list, wantLines](wxPaintEvent& event) {
            event.Skip();
            if (!frame->IsShownOnScreen() || (wantLines && list->LineCount() == 0)) return;
            // After this paint has drawn the lines.
            list->CallAfter([] {
                const char* fd = std::getenv("TVKR_PROBE_FD");
                const char shown = 1;
                if (fd && ::write(std::atoi(fd), &shown, 1) != 1) std::_Exit(2);
                std::_Exit(0);
            });
        });
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The toolkit's start-up takes the application it finds set.
    wxApp::SetInstance(new ProbeApp);
    return RunProgram(argc, argv);
}
