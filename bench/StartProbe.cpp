// The program as a user starts it, for view_bench's ProgramStart: main(),
// the toolkit, the settings, the window and the roster named on the command
// line, all as the program does them, with one addition. Once the character
// list has painted on screen (with its lines, when TVKR_PROBE_LINES is set),
// a byte goes to the file descriptor named by TVKR_PROBE_FD, then the bytes
// the process then holds resident (a uint64_t, from /proc/self/status), and
// the program ends. With TVKR_PROBE_FLOOR it is the floor of that start instead: the
// file it names read into new memory and unscrambled, and the seconds that
// took sent to the descriptor as a double.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <cstdlib>

#include <wx/app.h>

#include "LoadFloor.h"
#include "ProcessMemory.h"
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
                char shown[1 + sizeof(uint64_t)] = {1};
                const uint64_t resident = benchdata::ResidentBytes();
                std::memcpy(shown + 1, &resident, sizeof resident);
                if (fd && ::write(std::atoi(fd), shown, sizeof shown) != sizeof shown) std::_Exit(2);
                std::_Exit(0);
            });
        });
        return true;
    }
};

// The floor: as the benchmarks' load floor, in this new process.
int Floor(const char* path) {
    const auto start = std::chrono::steady_clock::now();
    const bool read = benchdata::ReadAndUnscramble(path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const char* out = std::getenv("TVKR_PROBE_FD");
    if (!read || !out || ::write(std::atoi(out), &seconds, sizeof seconds) != sizeof seconds) return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* floor = std::getenv("TVKR_PROBE_FLOOR")) return Floor(floor);
    // The toolkit's start-up takes the application it finds set.
    wxApp::SetInstance(new ProbeApp);
    return RunProgram(argc, argv);
}
