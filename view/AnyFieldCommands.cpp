// "Any Field": the list of the characters whose fields mention the search
// text, the match selected in the field that holds it, and Find Next and
// Previous across fields and characters.
#include "CBRAXView.h"

#include <limits>

#include <wx/textctrl.h>

#include "CharacterListBox.h"
#include "FieldSearchWorker.h"
#include "FieldText.h"
#include "FormHost.h"
#include "FormLayout.h"
#include "Roster.h"
#include "Texts.h"
#include "platform/Cp1252.h"

namespace {

// Below this many characters a search runs at once: it ends within a frame.
size_t g_backgroundFrom = 50000;

constexpr int kNotes = form::FieldIndex(RecordField::Notes);

// The position in a field's control of byte `at` of its roster text (the
// notes show CR LF as one line break).
long ControlPosition(const std::string& bytes, size_t at, bool multiline) {
    return static_cast<long>(FieldTextFromRoster(bytes.substr(0, at), multiline).length());
}

}  // namespace

void CBRAXView::SetBackgroundSearchFrom(size_t records) { g_backgroundFrom = records; }

void CBRAXView::SearchAnyField() {
    AnyFieldSearch& search = m_model->AnyField();
    const std::string text = GetSearchText();
    if (roster().RecordCount() < g_backgroundFrom) {
        if (m_fieldSearch) m_fieldSearch->Stop();
        search.SearchAll(text, roster());
        ShowAnyFieldList(true);
        return;
    }
    std::vector<uint32_t> among;
    const uint64_t generation = search.Begin(text, roster(), &among);
    ShowAnyFieldList(true);
    if (search.Done()) {
        if (m_fieldSearch) m_fieldSearch->Stop();
        return;
    }
    if (!m_fieldSearch) {
        m_fieldSearch = std::make_shared<FieldSearchWorker>(
            [this](uint64_t batchOf, std::vector<uint32_t> found, bool done) {
                CallAfter([this, batchOf, found = std::move(found), done] { TakeAnyFieldBatch(batchOf, found, done); });
            });
    }
    // The copy shares the roster's records: it costs next to nothing, and is
    // let go of when the search ends, so that a later change of the roster
    // need not copy their index.
    m_fieldSearch->Start(std::make_shared<const RecordStore>(roster().CopyRecords()), search.Pattern(), generation,
                         among.empty() ? nullptr : std::make_shared<const std::vector<uint32_t>>(std::move(among)));
}

void CBRAXView::StopAnyFieldSearch() {
    if (m_fieldSearch) m_fieldSearch->Stop();
}

// A batch of a search that is not the current one is dropped; one found in
// records that have changed since begins the search again.
void CBRAXView::TakeAnyFieldBatch(uint64_t generation, const std::vector<uint32_t>& found, bool done) {
    AnyFieldSearch& search = m_model->AnyField();
    if (m_model->SearchMode() != kSearchAnyField || generation != search.Generation()) return;
    if (search.Stale(roster())) {
        if (!m_model->Editing()) SearchAnyField();
        return;
    }
    const bool idle = !search.HasQueued();
    search.Queue(generation, found, done);
    if (idle) ListQueuedFound();
}

// What the batches found, listed at once: the list shows marks over the
// sorted order it keeps, so even a batch of nearly everyone costs little.
void CBRAXView::ListQueuedFound() {
    constexpr size_t kPerEvent = std::numeric_limits<size_t>::max();
    AnyFieldSearch& search = m_model->AnyField();
    if (m_model->SearchMode() != kSearchAnyField || !search.HasQueued()) return;
    if (search.Stale(roster())) {
        if (!m_model->Editing()) SearchAnyField();
        return;
    }
    const bool more = search.ListQueued(roster(), kPerEvent);
    ShowAnyFieldList(false);
    if (more) CallAfter([this] { ListQueuedFound(); });
}

// Refills the list with what was found. A new search shows its first line's
// character; later batches keep the character the user is at.
void CBRAXView::ShowAnyFieldList(bool newSearch) {
    const int before = m_characterList->GetSelection();
    const int32_t shown = before == wxNOT_FOUND || newSearch ? 0 : m_characterList->GetLine(before).number;
    FillCharacterList();
    const int line = shown > 0 ? m_characterList->FindNumber(shown) : wxNOT_FOUND;
    if (line != wxNOT_FOUND) {
        m_characterList->SetSelection(line);
        if (!m_characterList->IsVisible(line)) m_characterList->ScrollToRow(line);
        SetCount(roster().ListedCount());
    } else if (!m_model->Editing()) {
        if (m_characterList->LineCount() > 0)
            ShowSelectedCharacter();
        else
            ClearFields();
        SetCount(roster().ListedCount());
    }
    NoteNoMention();
}

// The status bar says when a finished search found nothing, until the next.
void CBRAXView::NoteNoMention() {
    const AnyFieldSearch& search = m_model->AnyField();
    const bool nothing = m_model->SearchMode() == kSearchAnyField && search.FoundNothing();
    if (!m_host || (!nothing && !m_noMentionNoted)) return;
    m_noMentionNoted = nothing;
    m_host->ShowStatus(nothing ? wxString::Format(wxString(txt::kStatusNoMentionFormat), FromCp1252(search.Text()))
                               : wxString());
}

// The matches in the fields as they show the character, in the form's
// order; the first is selected.
void CBRAXView::ShowFirstMatch() {
    m_matches.clear();
    m_match = 0;
    const AnyFieldSearch& search = m_model->AnyField();
    if (m_model->SearchMode() != kSearchAnyField || !search.Active()) return;
    for (int i = 0; i < form::kFieldCount; ++i)
        search.Pattern().MatchesIn(m_shown[i].bytes, form::kFields[i].field, m_matches);
    if (!m_matches.empty()) SelectMatch(0);
}

void CBRAXView::SelectMatch(size_t which) {
    m_match = which;
    const fieldsearch::Match& m = m_matches[which];
    const int index = form::FieldIndex(m.field);
    const std::string& bytes = m_shown[index].bytes;
    const long from = ControlPosition(bytes, m.begin, index == kNotes);
    m_fields[index]->SetSelection(from, ControlPosition(bytes, m.end, index == kNotes));
    if (index == kNotes) m_fields[index]->ShowPosition(from);
}

// F3 and Shift+F3: the next or previous match of the character shown, then
// the first (or last) of the next character in the list that has one, round
// the list.
void CBRAXView::StepMatch(int step) {
    const size_t lines = m_characterList->LineCount();
    if (!CanStepMatch() || lines == 0) return;
    const size_t next = m_match + static_cast<size_t>(step);
    if (!m_matches.empty() && next < m_matches.size()) {
        SelectMatch(next);
        m_fields[form::FieldIndex(m_matches[next].field)]->SetFocus();
        return;
    }
    const int sel = m_characterList->GetSelection();
    size_t line = sel == wxNOT_FOUND ? (step > 0 ? lines - 1 : 0) : static_cast<size_t>(sel);
    for (size_t tried = 0; tried < lines; ++tried) {
        line = (line + lines + static_cast<size_t>(step)) % lines;
        m_characterList->SetSelection(static_cast<int>(line));
        if (!m_characterList->IsVisible(line)) m_characterList->ScrollToRow(line);
        ShowSelectedCharacter();
        if (m_matches.empty()) continue;
        if (step < 0) SelectMatch(m_matches.size() - 1);
        m_fields[form::FieldIndex(m_matches[m_match].field)]->SetFocus();
        return;
    }
}

bool CBRAXView::CanStepMatch() const {
    return m_model->SearchMode() == kSearchAnyField && m_model->AnyField().Active() && !m_model->Editing();
}

void CBRAXView::OnUpdateFind(wxUpdateUIEvent& event) { event.Enable(CanStepMatch()); }
