// The form at 1,000 to 100,000 characters of each data shape (RosterData.h),
// on the real main window with its event loop running, the way a user meets
// it. Every step is timed from the event that starts it (a key typed into the
// search box, a press of Add or Edit) to the end of the character list's
// repaint; the paints of the list are counted, and a step after which the
// list did not repaint fails the benchmark. Each benchmark reports the mean
// step (its time), the worst single step (worst_ms), the step that 99 in
// 100 stay under (p99_ms) and the slowest step by its median over the
// iterations (worst_step_median_ms).
//   StartUp: from making the window with the file to open to the list's
//   first paint, beside n:0 (no file), with the memory the open roster holds
//   (mem_x_file, against the file's size). handler_ms and paint_ms split
//   each step into its handler and the repaint after it (worst_handler_ms
//   and worst_paint_ms: the worst of each).
//   ProgramStart: the program started as its own process (start_probe, the
//   program with a signal when its list is on screen), from the start of the
//   process to the list with its lines on screen, beside n:0 (no file); with
//   a file, also what the file adds to the start against the load floor in
//   a new process (x_floor_beyond_empty, with empty_ms and floor_ms).
//   The 1,000,000 rosters (both shapes) are in ProgramStart, StartUp and
//   BroadPrefix; their steps take long, so they run at least five times.
//   ProgramStart also reports the memory the program holds with the list on
//   screen (resident, from /proc/self/status, so the toolkit's and the C
//   library's count too): rss_x_file is what the file adds to the program
//   without one, against the file's size.
//   TypeAndErase: four letters typed one by one into the search box, then
//   erased one by one; eight steps per iteration.
//   BroadPrefix: the broadest keystrokes there are: a first letter typed
//   into the empty box, and the second letter erased so that one is left
//   (the second letter itself is typed untimed); two steps per iteration,
//   the letter changing among common first letters.
//   NoMatchKeystroke: the first keystroke into an empty box, matching
//   nobody, so every character is listed again. ClearBox: erasing the one
//   letter in the box, which lists every character again.
//   NotesKeystroke: one character typed at the end of Notes, which holds a
//   page of text, while adding a character, with spelling checked (spell:1)
//   or not (spell:0, the floor in the same run); each step lasts until the
//   event loop has nothing left to do. After each word the loop runs on
//   through the checker's pause (it checks Notes a moment after the typing
//   stops): worst_slice_ms is the longest it was busy at once meanwhile, as
//   long as a key pressed then would wait.
//   FixedWork: the control, the same arithmetic in every step and no
//   window: what the machine alone adds to the worst step.
//   Add, Edit: the second press of Add or Edit (the character is typed before
//   the clock starts), which writes the file and shows the list. After each
//   step one save of the same roster is timed on its own (save_ms), so that
//   both meet the disk alike; x_save is the median of the steps' ratios to
//   those saves (x_save_of_means: the ratio of the means). Also the
//   most memory held while the step runs (peak_x_file). FormSave: saves
//   alone, for the growth from 1,000 to 100,000. Open: the roster opened
//   again through the view, as File > Open does after its dialog, with the
//   most memory held meanwhile.
// Needs a display (run it under xvfb-run).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "CharacterRecord.h"
#include "FileIo.h"
#include "HeapCount.h"
#include "RosterData.h"
#include "RosterFile.h"
#include "app/CBRAXDoc.h"
#include "app/CMainFrame.h"
#include "app/MainWindow.h"
#include "resource.h"
#include "view/CBRAXView.h"
#include "view/CharacterListBox.h"

namespace {

using benchdata::Shape;
using Clock = std::chrono::steady_clock;

// A dialog would wait for a click that never comes: a benchmark that meets
// one is broken.
class NoDialogs : public wxModalDialogHook {
public:
    NoDialogs() { Register(); }
    ~NoDialogs() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override {
        std::fprintf(stderr, "view_bench: unexpected dialog \"%s\"\n", static_cast<const char*>(dialog->GetTitle().utf8_str()));
        std::abort();
    }
    void Exit(wxDialog*) override {}
};

struct BenchDir {
    std::string path;
    BenchDir() {
        path = (std::filesystem::temp_directory_path() / "tvkr-viewbench-XXXXXX").string();
        if (!::mkdtemp(path.data())) std::abort();
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

BenchDir* g_dir = nullptr;

// A roster file per shape and size, written once.
const std::string& RosterFile(Shape shape, int count) {
    static std::map<std::pair<int, int>, std::string> files;
    std::string& path = files[{static_cast<int>(shape), count}];
    if (path.empty()) {
        path = g_dir->path + "/" + benchdata::ShapeName(shape) + "-" + std::to_string(count) + ".tvkr";
        const std::string bytes = rosterfile::Serialize(benchdata::MakeCharacters(count, shape), false, false, "");
        if (bytes.empty() || !fileio::ReplaceFile(path, bytes, false)) std::abort();
    }
    return path;
}

size_t FileSize(const std::string& path) { return static_cast<size_t>(std::filesystem::file_size(path)); }

wxString Cp1252Text(const std::string& bytes) {
    wxString text(bytes.data(), wxCSConv(wxFONTENCODING_CP1252), bytes.size());
    text.Replace("\r\n", "\n");
    return text;
}

// Runs the event loop until `done` or `seconds` have passed.
bool RunUntil(const std::function<bool()>& done, int seconds = 1) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!done() && Clock::now() < end) {
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        wxTheApp->ProcessPendingEvents();
        if (!loop->Pending()) wxMilliSleep(0);
        while (loop->Pending()) loop->Dispatch();
    }
    return done();
}

// The main window as the program makes it, with a count of the list's paints.
class Form {
public:
    explicit Form(const std::string& path) {
        m_doc = std::make_unique<CBRAXDoc>();
        m_frame = CreateMainWindow(*m_doc, path.empty() ? wxString() : wxString::FromUTF8(path));
        m_list = m_frame->GetView()->GetCharacterList();
        m_list->Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
            ++m_paints;
            e.Skip();
        });
    }
    ~Form() {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();  // deletes the frame, before its document
    }

    CBRAXDoc& Doc() { return *m_doc; }
    CBRAXView& View() { return *m_frame->GetView(); }
    CharacterListBox& List() { return *m_list; }
    int Paints() const { return m_paints; }
    wxTextCtrl* Text(int id) { return static_cast<wxTextCtrl*>(View().FindWindow(id)); }

    // Waits until the window is on screen and the list has painted.
    bool WaitPainted() {
        const int before = m_paints;
        m_list->Refresh();
        return RunUntil([&] { return m_frame->IsShownOnScreen() && m_paints > before; });
    }

    // Runs one step and lets the list repaint; the seconds it took, or a
    // negative number when the list did not repaint.
    double Step(const std::function<void()>& step) {
        const int before = m_paints;
        const Clock::time_point start = Clock::now();
        step();
        const Clock::time_point handled = Clock::now();
        m_list->Update();
        if (m_paints == before) {
            ++m_waits;
            RunUntil([&] { return m_paints > before; });
        }
        const Clock::time_point end = Clock::now();
        const double handler = std::chrono::duration<double>(handled - start).count();
        const double paint = std::chrono::duration<double>(end - handled).count();
        m_handlerSeconds += handler;
        m_paintSeconds += paint;
        m_worstHandler = std::max(m_worstHandler, handler);
        m_worstPaint = std::max(m_worstPaint, paint);
        ++m_steps;
        return m_paints > before ? std::chrono::duration<double>(end - start).count() : -1;
    }
    // Where the steps' time went: the handler, and the repaint after it (with
    // the steps whose repaint needed the event loop, not Update() alone).
    void ReportSplit(benchmark::State& state) {
        if (m_steps == 0) return;
        state.counters["handler_ms"] = m_handlerSeconds / m_steps * 1e3;
        state.counters["paint_ms"] = m_paintSeconds / m_steps * 1e3;
        state.counters["worst_handler_ms"] = m_worstHandler * 1e3;
        state.counters["worst_paint_ms"] = m_worstPaint * 1e3;
        state.counters["loop_waits"] = m_waits;
        ResetSplit();
    }
    void ResetSplit() {
        m_handlerSeconds = m_paintSeconds = m_worstHandler = m_worstPaint = 0;
        m_steps = m_waits = 0;
    }

    // Lets the write a step started in the background end, and the window
    // take its outcome, as the event loop would between two commands.
    bool SettleWrites() {
        const FormModel* model = View().GetModel();
        const bool ended = RunUntil([&] { return !model->WriteUnderWay(); }, 120);
        wxTheApp->ProcessPendingEvents();
        return ended;
    }

    void Click(int id) {
        auto* button = static_cast<wxButton*>(View().FindWindow(id));
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->HandleWindowEvent(event);
    }
    void SelectLine(int line) {
        m_list->SetSelection(line);
        wxCommandEvent event(wxEVT_LISTBOX, IDC_CHARACTER_LIST);
        event.SetEventObject(m_list);
        event.SetInt(line);
        m_list->HandleWindowEvent(event);
    }
    // Types `record` into the open fields, as text the user typed.
    void TypeCharacter(const CharacterRecord& record) {
        static const std::pair<int, RecordField> fields[] = {
            {IDC_FIRST_NAME, RecordField::FirstName}, {IDC_MIDDLE_NAME, RecordField::MiddleName},
            {IDC_LAST_NAME, RecordField::LastName},   {IDC_NICK_NAME, RecordField::NickName},
            {IDC_AGE, RecordField::Age},              {IDC_BIRTHDATE, RecordField::Birthdate},
            {IDC_GENDER, RecordField::Gender},        {IDC_PREFERENCE, RecordField::Preference},
            {IDC_RACE, RecordField::Race},            {IDC_EYE_COLOR, RecordField::EyeColor},
            {IDC_HAIR_COLOR, RecordField::HairColor}, {IDC_ORIGINAL_STORY, RecordField::OriginalStory},
            {IDC_PARTNER, RecordField::Partner},      {IDC_NOTES, RecordField::Notes}};
        for (const auto& [id, field] : fields) Text(id)->ChangeValue(Cp1252Text(record.Field(field)));
    }

private:
    std::unique_ptr<CBRAXDoc> m_doc;
    CMainFrame* m_frame = nullptr;
    CharacterListBox* m_list = nullptr;
    int m_paints = 0;
    double m_handlerSeconds = 0, m_paintSeconds = 0, m_worstHandler = 0, m_worstPaint = 0;
    int m_steps = 0, m_waits = 0;
};

// The form of the benchmark's shape and size, kept while the next benchmark
// uses the same one; the heap it started from.
struct Current {
    std::unique_ptr<Form> form;
    std::pair<int, int> key{-1, -1};
    size_t heapBefore = 0;
    size_t fileSize = 0;
};
Current g_current;

Form& FormFor(benchmark::State& state) {
    const Shape shape = static_cast<Shape>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    if (g_current.key != std::make_pair(static_cast<int>(shape), count)) {
        g_current.form.reset();
        const std::string& path = RosterFile(shape, count);
        g_current.heapBefore = heapcount::Live();
        g_current.fileSize = FileSize(path);
        g_current.form = std::make_unique<Form>(path);
        g_current.key = {static_cast<int>(shape), count};
        if (!g_current.form->WaitPainted()) state.SkipWithError("the list never painted");
    }
    return *g_current.form;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[(v.size() - 1) / 2];
}

// Steps timed one by one: the mean is the benchmark's time, the worst a
// counter.
class Steps {
public:
    explicit Steps(benchmark::State& state) : m_state(state) {}
    // Adds a step's seconds to the iteration's; false (and the benchmark
    // fails) when the list did not repaint.
    bool Add(double seconds) {
        if (seconds < 0) {
            m_state.SkipWithError("the list did not repaint");
            return false;
        }
        m_iteration += seconds;
        m_total += seconds;
        m_worst = std::max(m_worst, seconds);
        m_all.push_back(seconds);
        if (m_byStep.size() <= m_stepInIteration) m_byStep.resize(m_stepInIteration + 1);
        m_byStep[m_stepInIteration++].push_back(seconds);
        ++m_count;
        return true;
    }
    int Count() const { return m_count; }
    void EndIteration() {
        m_state.SetIterationTime(m_iteration);
        m_iteration = 0;
        m_stepInIteration = 0;
    }
    // The worst step, and the step that 99 in 100 do not exceed: on a
    // machine shared with other work a single step now and then waits for
    // the processor, which the worst shows and this does not. The same
    // steps come in every iteration (the third keystroke of a word, say):
    // worst_step_median_ms is the slowest of them by its median over the
    // iterations, the step that is slow every time rather than once.
    void Report(int stepsPerIteration) {
        m_state.counters["worst_ms"] = m_worst * 1e3;
        m_state.counters["mean_step_ms"] = m_count ? m_total / m_count * 1e3 : 0;
        m_state.counters["steps"] = stepsPerIteration;
        if (!m_all.empty()) {
            std::sort(m_all.begin(), m_all.end());
            m_state.counters["p99_ms"] = m_all[(m_all.size() - 1) * 99 / 100] * 1e3;
            m_state.counters["median_ms"] = m_all[(m_all.size() - 1) / 2] * 1e3;
        }
        double worstMedian = 0;
        for (const std::vector<double>& times : m_byStep) worstMedian = std::max(worstMedian, Median(times));
        m_state.counters["worst_step_median_ms"] = worstMedian * 1e3;
    }

private:
    benchmark::State& m_state;
    double m_iteration = 0, m_total = 0, m_worst = 0;
    std::vector<double> m_all;
    std::vector<std::vector<double>> m_byStep;  // by the step's place in its iteration
    size_t m_stepInIteration = 0;
    int m_count = 0;
};

void BM_StartUp(benchmark::State& state) {
    g_current.form.reset();
    g_current.key = {-1, -1};
    const bool empty = state.range(1) == 0;
    const std::string path = empty ? std::string() : RosterFile(static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
    Steps steps(state);
    double memory = 0;
    for (auto _ : state) {
        const size_t before = heapcount::Live();
        std::unique_ptr<Form> form;
        const Clock::time_point start = Clock::now();
        form = std::make_unique<Form>(path);
        const bool painted = form->WaitPainted();
        if (!steps.Add(painted ? std::chrono::duration<double>(Clock::now() - start).count() : -1)) break;
        if (!empty) memory = static_cast<double>(heapcount::Live() - before) / static_cast<double>(FileSize(path));
        steps.EndIteration();
        form.reset();
    }
    steps.Report(1);
    if (!empty) state.counters["mem_x_file"] = memory;
}

// Runs the program (start_probe) once with `path` (none when empty); the
// seconds from starting it to its list on screen, or -1. With `floor`, runs
// the floor of that start instead: the seconds the new process took to read
// `path` and unscramble it.
double StartProgram(const std::string& path, bool floor = false, double* resident = nullptr) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("TVKR_PROBE_FD=" + std::to_string(fds[1]));
    env.push_back("HOME=" + g_dir->path + "/home");
    if (!path.empty()) env.emplace_back("TVKR_PROBE_LINES=1");
    if (floor) env.push_back("TVKR_PROBE_FLOOR=" + path);
    std::vector<char*> envp, argv{const_cast<char*>(TVKR_START_PROBE)};
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (!path.empty()) argv.push_back(const_cast<char*>(path.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const Clock::time_point start = Clock::now();
    const bool spawned = ::posix_spawn(&pid, TVKR_START_PROBE, nullptr, nullptr, argv.data(), envp.data()) == 0;
    ::close(fds[1]);
    double floorSeconds = -1;
    char shown[1 + sizeof(uint64_t)] = {};
    pollfd wait{fds[0], POLLIN, 0};
    const bool ready = spawned && ::poll(&wait, 1, 60000) == 1;
    const bool told = ready && (floor ? ::read(fds[0], &floorSeconds, sizeof floorSeconds) == sizeof floorSeconds
                                      : ::read(fds[0], shown, sizeof shown) == sizeof shown);
    const Clock::time_point end = Clock::now();
    if (told && !floor && resident) {
        uint64_t bytes = 0;
        std::memcpy(&bytes, shown + 1, sizeof bytes);
        *resident = static_cast<double>(bytes);
    }
    ::close(fds[0]);
    if (spawned) {
        if (!told) ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    if (!told) return -1;
    return floor ? floorSeconds : std::chrono::duration<double>(end - start).count();
}

// The program started as a user starts it, from its process to its list on
// screen: with a file, the roster is read while the toolkit starts. Each
// iteration with a file also starts the program without one and runs the
// load floor in a new process, the three in turns: x_floor_beyond_empty is
// the median over the iterations of (start with the file - start without)
// / floor, what the file adds to the start against its floor.
void BM_ProgramStart(benchmark::State& state) {
    const bool empty = state.range(1) == 0;
    const std::string path = empty ? std::string() : RosterFile(static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
    std::filesystem::create_directory(g_dir->path + "/home");
    Steps steps(state);
    std::vector<double> empties, floors, ratios, added;
    for (auto _ : state) {
        double withFile = -1, without = 0, floor = 1, residentWith = 0, residentWithout = 0;
        for (int k = 0; k < (empty ? 1 : 3); ++k) {
            switch (empty ? 0 : (k + steps.Count()) % 3) {
            case 0: withFile = StartProgram(path, false, &residentWith); break;
            case 1: without = StartProgram(std::string(), false, &residentWithout); break;
            default: floor = StartProgram(path, true); break;
            }
        }
        if (without < 0 || floor < 0) withFile = -1;  // fails the benchmark
        if (!steps.Add(withFile)) break;
        steps.EndIteration();
        if (empty) continue;
        empties.push_back(without);
        floors.push_back(floor);
        ratios.push_back((withFile - without) / floor);
        added.push_back(residentWith - residentWithout);
    }
    steps.Report(1);
    if (empty) return;
    state.counters["empty_ms"] = Median(empties) * 1e3;
    state.counters["floor_ms"] = Median(floors) * 1e3;
    state.counters["x_floor_beyond_empty"] = Median(ratios);
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        state.counters["min_x_floor_beyond_empty"] = ratios.front();
        state.counters["max_x_floor_beyond_empty"] = ratios.back();
    }
    state.counters["rss_x_file"] = Median(added) / static_cast<double>(FileSize(path));
}

// The broadest keystrokes: a first letter into the empty box, and the second
// of two letters erased (the second typed untimed).
void BM_BroadPrefix(benchmark::State& state) {
    Form& form = FormFor(state);
    form.ResetSplit();
    static const char kLetters[] = "mstbkd";
    wxTextCtrl* box = form.Text(IDC_SEARCH_TEXT);
    Steps steps(state);
    size_t round = 0;
    for (auto _ : state) {
        const char letter = kLetters[round++ % (sizeof kLetters - 1)];
        box->SetValue(wxString());
        form.WaitPainted();
        if (!steps.Add(form.Step([&] { box->AppendText(wxString(letter)); }))) break;
        form.Step([&] { box->AppendText("a"); });
        if (!steps.Add(form.Step([&] { box->Remove(1, 2); }))) break;
        steps.EndIteration();
    }
    box->SetValue(wxString());
    steps.Report(2);
    form.ReportSplit(state);
}

void BM_TypeAndErase(benchmark::State& state) {
    Form& form = FormFor(state);
    form.ResetSplit();
    // The start of a name that is there, so every step lists someone.
    const std::string word = benchdata::MakeName(7).substr(0, 4);
    wxTextCtrl* box = form.Text(IDC_SEARCH_TEXT);
    box->SetValue(wxString());
    Steps steps(state);
    for (auto _ : state) {
        for (char c : word) {
            if (!steps.Add(form.Step([&] { box->AppendText(wxString(c)); }))) break;
        }
        for (size_t i = 0; i < word.size(); ++i) {
            if (!steps.Add(form.Step([&] { box->Remove(box->GetLastPosition() - 1, box->GetLastPosition()); }))) break;
        }
        steps.EndIteration();
    }
    steps.Report(static_cast<int>(2 * word.size()));
    form.ReportSplit(state);
    state.counters["lines"] = static_cast<double>(form.List().LineCount());
}

// One keystroke per iteration, timed alone: the box first holds `before`
// (set and painted outside the step), then `key` is pressed.
void OneKeystroke(benchmark::State& state, const wxString& before, const std::function<void(wxTextCtrl*)>& key) {
    Form& form = FormFor(state);
    form.ResetSplit();
    wxTextCtrl* box = form.Text(IDC_SEARCH_TEXT);
    Steps steps(state);
    for (auto _ : state) {
        box->SetValue(before);
        form.WaitPainted();
        if (!steps.Add(form.Step([&] { key(box); }))) break;
        steps.EndIteration();
    }
    box->SetValue(wxString());
    steps.Report(1);
    form.ReportSplit(state);
    state.counters["lines"] = static_cast<double>(form.List().LineCount());
}

// The first keystroke that matches nobody.
void BM_NoMatchKeystroke(benchmark::State& state) {
    OneKeystroke(state, wxString(), [](wxTextCtrl* box) { box->AppendText("#"); });
}

// Clearing the box: every character listed again.
void BM_ClearBox(benchmark::State& state) {
    OneKeystroke(state, "m", [](wxTextCtrl* box) { box->Remove(0, 1); });
}

// Dispatches what the event loop has ready until it has nothing, at most for
// a second; the longest single dispatch.
double DispatchReady() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    const auto end = Clock::now() + std::chrono::seconds(1);
    double longest = 0;
    wxTheApp->ProcessPendingEvents();
    while (loop->Pending() && Clock::now() < end) {
        const Clock::time_point start = Clock::now();
        loop->Dispatch();
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return longest;
}

// The longest the event loop is busy at once during `seconds` of no typing.
double LongestSlice(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    double longest = 0;
    while (Clock::now() < end) {
        longest = std::max(longest, DispatchReady());
        wxMilliSleep(1);
    }
    return longest;
}

void BM_NotesKeystroke(benchmark::State& state) {
    const bool spelling = state.range(0) != 0;
    Form form{std::string()};
    if (!form.WaitPainted()) state.SkipWithError("the list never painted");
    auto* frame = wxDynamicCast(wxGetTopLevelParent(&form.View()), wxFrame);
    frame->UpdateWindowUI();
    if (frame->GetMenuBar()->IsChecked(ID_EDIT_CHECK_SPELLING) != spelling) {
        wxCommandEvent toggle(wxEVT_MENU, ID_EDIT_CHECK_SPELLING);
        form.View().GetEventHandler()->ProcessEvent(toggle);
        frame->UpdateWindowUI();
    }
    if (frame->GetMenuBar()->IsChecked(ID_EDIT_CHECK_SPELLING) != spelling) {
        state.SkipWithError(spelling ? "spelling is not available" : "spelling cannot be turned off");
        return;
    }
    form.Click(IDC_ADD_BUTTON);
    wxTextCtrl* notes = form.Text(IDC_NOTES);
    // A page of notes with a misspelling now and then, as a writer's are.
    wxString page;
    for (int i = 0; i < 40; ++i)
        page += "The old wizzard walked along the river to the village, where nobody knew his name.\n";
    notes->SetFocus();
    notes->ChangeValue(page);
    notes->SetInsertionPointEnd();
    notes->ShowPosition(notes->GetLastPosition());
    LongestSlice(0.6);  // the page checked before the clock starts
    const wxString words[] = {"dragon ", "castel ", "beyond ", "thier ", "mountains "};
    Steps steps(state);
    double worstSlice = 0;
    size_t next = 0;
    for (auto _ : state) {
        for (wxUniChar c : words[next++ % WXSIZEOF(words)]) {
            const Clock::time_point start = Clock::now();
            notes->WriteText(wxString(c));
            DispatchReady();
            if (!steps.Add(std::chrono::duration<double>(Clock::now() - start).count())) break;
        }
        steps.EndIteration();
        worstSlice = std::max(worstSlice, LongestSlice(0.5));
    }
    steps.Report(steps.Count() / std::max(1, static_cast<int>(state.iterations())));
    state.counters["worst_slice_ms"] = worstSlice * 1e3;
}

void BM_FormSave(benchmark::State& state) {
    Form& form = FormFor(state);
    for (auto _ : state) {
        if (form.Doc().m_roster.Save() != SaveResult::Ok) state.SkipWithError("save failed");
    }
}

// Peak memory while `step` runs, against the file's size, counting all the
// roster's form holds.
double PeakOf(const std::function<void()>& step) {
    heapcount::ResetPeak();
    step();
    return static_cast<double>(heapcount::Peak() - g_current.heapBefore) / static_cast<double>(g_current.fileSize);
}

// One save of the roster the form holds, right after each step, so that
// the step and the save meet the disk in the same state. x_save is the
// median of the steps' ratios to the save after them, the step's cost beyond
// its save; x_save_of_means the ratio of the two means.
class SavesBeside {
public:
    explicit SavesBeside(Form& form) : m_form(form) {}
    void Time(benchmark::State& state, double stepSeconds) {
        const Clock::time_point start = Clock::now();
        if (m_form.Doc().m_roster.Save() != SaveResult::Ok) state.SkipWithError("save failed");
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        m_steps += stepSeconds;
        m_saves += seconds;
        m_ratios.push_back(stepSeconds / seconds);
    }
    void Report(benchmark::State& state) {
        if (m_ratios.empty()) return;
        const double count = static_cast<double>(m_ratios.size());
        state.counters["save_ms"] = m_saves / count * 1e3;
        state.counters["x_save"] = Median(m_ratios);
        state.counters["x_save_of_means"] = m_steps / m_saves;
    }

private:
    Form& m_form;
    double m_steps = 0, m_saves = 0;
    std::vector<double> m_ratios;
};

// Presses of `button` that each write the file, the character typed by
// `prepare` before the clock starts; each step is followed by one save timed
// on its own, and the most memory held while a step runs is kept.
void WritingSteps(benchmark::State& state, Form& form, const std::function<void()>& prepare, int button) {
    // One step first, not timed: the first write of the run also keeps a
    // backup of the file, and the first step of its kind sets things up.
    prepare();
    form.Step([&] { form.Click(button); });
    if (!form.SettleWrites()) state.SkipWithError("the write did not end");
    form.ResetSplit();
    Steps steps(state);
    SavesBeside saves(form);
    double peak = 0;
    for (auto _ : state) {
        prepare();
        double seconds = -1;
        peak = std::max(peak, PeakOf([&] { seconds = form.Step([&] { form.Click(button); }); }));
        if (!steps.Add(seconds)) break;
        steps.EndIteration();
        // The step wrote in the background; the save beside it waits for that.
        if (!form.SettleWrites()) state.SkipWithError("the write did not end");
        saves.Time(state, seconds);
    }
    steps.Report(1);
    form.ReportSplit(state);
    saves.Report(state);
    state.counters["peak_x_file"] = peak;
}

void BM_Add(benchmark::State& state) {
    Form& form = FormFor(state);
    const Shape shape = static_cast<Shape>(state.range(0));
    uint32_t seed = 1;
    WritingSteps(
        state, form,
        [&] {
            form.Click(IDC_ADD_BUTTON);
            form.TypeCharacter(benchdata::MakeCharacter(seed++, shape));
        },
        IDC_ADD_BUTTON);
}

void BM_Edit(benchmark::State& state) {
    Form& form = FormFor(state);
    std::mt19937 rng(99);
    WritingSteps(
        state, form,
        [&] {
            form.Text(IDC_SEARCH_TEXT)->SetValue(wxString());
            form.SelectLine(static_cast<int>(rng() % form.List().LineCount()));
            form.Click(IDC_EDIT_BUTTON);
            form.Text(IDC_AGE)->ChangeValue(wxString::Format("%u", static_cast<unsigned>(rng() % 300)));
            form.Text(IDC_EYE_COLOR)->ChangeValue(rng() % 2 ? "green" : "blue");
        },
        IDC_EDIT_BUTTON);
}

// Opening the roster again through the view, as File > Open does once its
// dialog has a name: read, listed and shown.
void BM_Open(benchmark::State& state) {
    Form& form = FormFor(state);
    const std::string& path = RosterFile(static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
    const wxString file = wxString::FromUTF8(path);
    const wxString name = wxString::FromUTF8(std::filesystem::path(path).filename().string());
    form.ResetSplit();
    Steps steps(state);
    double peak = 0;
    for (auto _ : state) {
        double seconds = -1;
        peak = std::max(peak, PeakOf([&] { seconds = form.Step([&] { form.View().OpenRosterFile(name, file); }); }));
        if (!steps.Add(seconds)) break;
        steps.EndIteration();
    }
    steps.Report(1);
    form.ReportSplit(state);
    state.counters["peak_x_file"] = peak;
}

// The control: the same fixed work (arithmetic only, about as long as a
// keystroke) in every step, with no window. Its worst_ms against its
// median_ms is what this machine alone adds to a single step.
void BM_FixedWork(benchmark::State& state) {
    Steps steps(state);
    for (auto _ : state) {
        const auto start = Clock::now();
        uint64_t x = 1;
        for (int i = 0; i < 4000000; ++i) x = x * 6364136223846793005ull + 1442695040888963407ull;
        benchmark::DoNotOptimize(x);
        if (!steps.Add(std::chrono::duration<double>(Clock::now() - start).count())) break;
        steps.EndIteration();
    }
    steps.Report(1);
}

// "Any Field": a word typed letter by letter, then erased. Each keystroke
// is timed until the list shows all it found, painted (on these rosters the
// search runs on another thread and the list fills in batches);
// worst_block_ms is the longest the window was held by any one event on the
// way (the keystroke's handler, or the listing of a batch).
void BM_AnyFieldKeystroke(benchmark::State& state) {
    Form& form = FormFor(state);
    auto* searchBy = static_cast<wxListBox*>(form.View().FindWindow(IDC_SEARCH_BY));
    searchBy->SetSelection(kSearchAnyField);
    wxCommandEvent choose(wxEVT_LISTBOX, IDC_SEARCH_BY);
    choose.SetEventObject(searchBy);
    choose.SetInt(kSearchAnyField);
    searchBy->HandleWindowEvent(choose);
    wxTextCtrl* box = form.Text(IDC_SEARCH_TEXT);
    box->SetValue(wxString());
    AnyFieldSearch& search = form.Doc().AnyField();
    double worstBlock = 0;
    const auto timedEvent = [&](const std::function<void()>& run) {
        const Clock::time_point start = Clock::now();
        run();
        worstBlock = std::max(worstBlock, std::chrono::duration<double>(Clock::now() - start).count());
    };
    const auto step = [&](const std::function<void()>& key) {
        const Clock::time_point start = Clock::now();
        timedEvent(key);
        const Clock::time_point limit = start + std::chrono::seconds(10);
        while (!search.Done() && Clock::now() < limit) {
            timedEvent([] { wxTheApp->ProcessPendingEvents(); });
            if (!search.Done()) wxMilliSleep(0);
        }
        timedEvent([&] { form.List().Update(); });
        return search.Done() ? std::chrono::duration<double>(Clock::now() - start).count() : -1.0;
    };
    const std::string word = "moon";
    Steps steps(state);
    size_t found = 0;
    for (auto _ : state) {
        for (char c : word) {
            if (!steps.Add(step([&] { box->AppendText(wxString(c)); }))) break;
        }
        found = search.Found().size();
        for (size_t i = 0; i < word.size(); ++i) {
            if (!steps.Add(step([&] { box->Remove(box->GetLastPosition() - 1, box->GetLastPosition()); }))) break;
        }
        steps.EndIteration();
    }
    steps.Report(static_cast<int>(2 * word.size()));
    state.counters["worst_block_ms"] = worstBlock * 1e3;
    state.counters["found"] = static_cast<double>(found);
    form.View().OnReset();
}

void Shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape", "n"});
    for (Shape shape : benchdata::kShapes) {
        for (int n : {1000, 10000, 100000}) b->Args({static_cast<int>(shape), n});
    }
    b->Unit(benchmark::kMillisecond);
}
void ShapesManual(benchmark::internal::Benchmark* b) {
    Shapes(b);
    b->UseManualTime();
}
// The 1,000,000 rosters: steps of a second or more get five iterations.
void Million(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape", "n"});
    for (Shape shape : benchdata::kShapes) b->Args({static_cast<int>(shape), 1000000});
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
}

}  // namespace

BENCHMARK(BM_StartUp)->ArgNames({"shape", "n"})->Args({0, 0})->Apply(ShapesManual);
// A start varies by tens of milliseconds on a shared machine: more of them.
BENCHMARK(BM_ProgramStart)->ArgNames({"shape", "n"})->Args({0, 0})->Apply(ShapesManual)->MinTime(3.0);
BENCHMARK(BM_ProgramStart)->Apply(Million);
BENCHMARK(BM_StartUp)->Apply(Million);
BENCHMARK(BM_BroadPrefix)->Apply(ShapesManual);
BENCHMARK(BM_BroadPrefix)->Apply(Million)->Iterations(20);
BENCHMARK(BM_TypeAndErase)->Apply(ShapesManual);
BENCHMARK(BM_NoMatchKeystroke)->Apply(ShapesManual);
BENCHMARK(BM_ClearBox)->Apply(ShapesManual);
BENCHMARK(BM_AnyFieldKeystroke)->Apply(ShapesManual);
BENCHMARK(BM_AnyFieldKeystroke)->Apply(Million);
// Each iteration also waits half a second for the checker: a fixed count.
BENCHMARK(BM_NotesKeystroke)->ArgName("spell")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_FixedWork)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FormSave)->Apply(Shapes);
BENCHMARK(BM_Open)->Apply(ShapesManual);
BENCHMARK(BM_Add)->Apply(ShapesManual);
BENCHMARK(BM_Add)->Apply(Million);
BENCHMARK(BM_Edit)->Apply(ShapesManual);
BENCHMARK(BM_Edit)->Apply(Million);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BenchDir dir;
    g_dir = &dir;
    // Backups, claims and settings go to the run's folder, never the user's.
    for (const char* name : {"XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) {
        const std::string folder = dir.path + "/" + name;
        std::filesystem::create_directory(folder);
        ::setenv(name, folder.c_str(), 1);
    }
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 1;
    wxTheApp->SetExitOnFrameDelete(false);
    {
        wxEventLoopGuarantor loop;
        NoDialogs noDialogs;
        benchmark::RunSpecifiedBenchmarks();
        g_current.form.reset();
    }
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
