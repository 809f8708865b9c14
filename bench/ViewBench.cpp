// Search as you type on the real form: one keystroke in the search box, from
// the text event to the repainted character list. Needs a display (run it
// under xvfb-run).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include <wx/frame.h>
#include <wx/app.h>
#include <wx/textctrl.h>

#include "CharacterRecord.h"
#include "app/CBRAXDoc.h"
#include "resource.h"
#include "view/CBRAXView.h"
#include "view/CharacterListBox.h"

namespace {

std::string MakeName(std::mt19937& rng) {
    static const char* syllables[] = {"an", "bel", "cor", "dra", "el", "fen", "gar", "hal", "is", "jor",
                                      "ka", "lin", "mor", "nes", "o", "pra", "quil", "ros", "smi", "tor",
                                      "ul", "val", "wen", "xi", "yor", "zan"};
    std::uniform_int_distribution<int> pick(0, 25), count(2, 3);
    std::string name;
    for (int i = count(rng); i > 0; --i) name += syllables[pick(rng)];
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

struct Form {
    wxFrame* frame = nullptr;
    CBRAXDoc doc;
    CBRAXView* view = nullptr;
    wxTextCtrl* search = nullptr;

    explicit Form(int characters) {
        frame = new wxFrame(nullptr, wxID_ANY, "bench");
        view = new CBRAXView(frame, &doc);
        doc.OnNewDocument();
        view->OnInitialUpdate();
        frame->SetClientSize(view->GetFormSize());
        frame->Show();
        std::mt19937 rng(42);
        for (int i = 1; i <= characters; ++i) {
            CharacterRecord r;
            r.SetNumber(i);
            r.SetFirstName(MakeName(rng));
            r.SetLastName(MakeName(rng));
            r.SetNickName(i % 3 ? MakeName(rng) : "n/a");
            r.SetOriginalStory("Story " + std::to_string(i % 40));
            doc.m_roster.AppendRecord(r);
        }
        view->OnReset();
        search = static_cast<wxTextCtrl*>(view->FindWindow(IDC_SEARCH_TEXT));
    }
    ~Form() { frame->Destroy(); }

    // One keystroke: the text event runs the search and refills the list,
    // Update() paints the list before the clock stops.
    void Type(const wxString& text) {
        search->SetValue(text);
        view->GetCharacterList()->Update();
    }
};

std::unique_ptr<Form> g_form;
int g_size = 0;

Form& FormOf(int characters) {
    if (g_size != characters) {
        g_form.reset();
        g_form = std::make_unique<Form>(characters);
        g_size = characters;
    }
    return *g_form;
}

// Types "smith" letter by letter, then deletes it letter by letter; every
// iteration is one keystroke.
void BM_SearchKeystroke(benchmark::State& state) {
    Form& form = FormOf(static_cast<int>(state.range(0)));
    const wxString word = "smith";
    std::vector<wxString> steps;
    for (size_t i = 1; i <= word.length(); ++i) steps.push_back(word.Left(i));
    for (size_t i = word.length(); i-- > 0;) steps.push_back(word.Left(i));
    size_t k = 0;
    for (auto _ : state) {
        form.Type(steps[k]);
        k = (k + 1) % steps.size();
    }
    form.Type(wxString());
    state.counters["lines"] = static_cast<double>(form.view->GetCharacterList()->LineCount());
}
BENCHMARK(BM_SearchKeystroke)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The worst keystroke: clearing the box lists every character again.
void BM_ClearSearch(benchmark::State& state) {
    Form& form = FormOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        form.Type("s");
        state.ResumeTiming();
        form.Type(wxString());
    }
}
BENCHMARK(BM_ClearSearch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_form.reset();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
