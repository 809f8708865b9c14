// Fuzz target for the roster file reader. The first byte picks the kind of
// file (lowest bit set: master), the rest is the file.
//
// Besides crashes, hangs and runaway memory it checks two properties:
// - the reader's shortcut for records laid out as files are written gives
//   what reading every record the careful way gives, with the processor's
//   widest instructions and without;
// - whatever the reader makes of any input, the writer accepts and writes so
//   that the reader gets exactly the same back. That holds because what the
//   reader returns can never hold the bytes a field cannot carry (they would
//   have ended the line, the notes or the data).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "RosterFile.h"
#include "RosterScan.h"

namespace {

bool Same(const CharacterRecord& a, const CharacterRecord& b) {
    if (a.GetNumber() != b.GetNumber()) return false;
    for (int f = 0; f < kRecordFieldCount; ++f) {
        if (a.Field(static_cast<RecordField>(f)) != b.Field(static_cast<RecordField>(f))) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool master = (data[0] & 1) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // Whether the program would open it at all; it must simply answer.
    (void)rosterfile::StartsWithCount(bytes);
    const rosterfile::Contents first = rosterfile::Parse(bytes, master);
    if (first.records.size() > bytes.size()) std::abort();  // records the data cannot hold

    using rosterfile::detail::ReaderMode;
    for (ReaderMode mode : {ReaderMode::kCareful, ReaderMode::kPlainCode}) {
        rosterfile::detail::SetReaderMode(mode);
        const rosterfile::Contents other = rosterfile::Parse(bytes, master);
        rosterfile::detail::SetReaderMode(ReaderMode::kFastest);
        if (other.records.size() != first.records.size() || other.locked != first.locked ||
            other.password != first.password) {
            std::abort();
        }
        for (size_t i = 0; i < first.records.size(); ++i) {
            if (!Same(first.records[i], other.records[i])) std::abort();
        }
    }

    const std::string written = rosterfile::Serialize(first.records, master, first.locked, first.password);
    if (written.empty()) std::abort();  // refused as not readable back
    const rosterfile::Contents again = rosterfile::Parse(written, master);
    if (again.records.size() != first.records.size() || again.locked != first.locked ||
        again.password != first.password) {
        std::abort();
    }
    for (size_t i = 0; i < first.records.size(); ++i) {
        if (!Same(first.records[i], again.records[i])) std::abort();
    }
    return 0;
}
