#pragma once
// The roster file as bytes, without any file system access, so that Load and
// Save, the tests and the fuzzer share one reader and one writer.
//
// Layout: the count line; per character its position number line, the
// thirteen one-line fields (and the ID in master files), the notes followed by
// 0x02 and a line break; then the lock trailer. Text bytes are stored plus 2
// (mod 256). Files come from a text-mode stream on Windows, so every LF on
// disk is CR LF, also an LF that scrambling produced inside a field, and a
// byte 0x1A ends the readable data.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CharacterRecord.h"

class RecordStore;

namespace rosterfile {

inline constexpr char kMasterPassword[] = "KZPB";
inline constexpr char kOpenPassword[] = "Vell";

inline unsigned char Scramble(unsigned char c) { return static_cast<unsigned char>(c + 2); }
inline unsigned char Unscramble(unsigned char c) { return static_cast<unsigned char>(c - 2); }

// The lock a file ends with, and whether the reader took in all the file
// holds.
struct LockState {
    bool locked = false;
    // The lock password; "KZPB" for a master file without a lock line and
    // "Vell" for an ordinary one.
    std::string password;
    // The count of characters the file announces (0 for none, a negative or
    // an unreadable one).
    int32_t announced = 0;
    // Something other than a trailer and white space is left after the
    // records read: data past a byte 0x1A (a lone 0x1A at the very end is
    // allowed), or lines the reader could not take as records. Such a file
    // holds more than was read, and writing what was read over it would lose
    // the rest.
    bool leftOver = false;
};

// What a file holds.
struct Contents {
    // In file order, with the position numbers the file gives them.
    std::vector<CharacterRecord> records;
    bool locked = false;
    // The lock password; "KZPB" for a master file without a lock line and
    // "Vell" for an ordinary one.
    std::string password;
};

// The exact bytes of a roster file. `master` adds the ID lines and the master
// trailer; `locked` writes `password` as the lock. Empty (never a valid file)
// when a field holds a byte the file cannot give back: 0x08 in a one-line
// field, the ID or the password, 0x00 in the notes, 0x18 anywhere.
std::string Serialize(const std::vector<CharacterRecord>& records, bool master, bool locked,
                      const std::string& password);

// The same bytes in pieces of a few hundred kilobytes, each handed to `sink`
// (valid only during the call), so that a large roster is never held twice.
// Returns false, early, when `sink` does or when a field holds a byte the
// file cannot give back (pieces before it may have gone to `sink`).
bool WriteChunks(const std::vector<CharacterRecord>& records, bool master, bool locked, const std::string& password,
                 const std::function<bool(std::string_view)>& sink);
// The same for a roster's records.
bool WriteChunks(const RecordStore& records, bool master, bool locked, const std::string& password,
                 const std::function<bool(std::string_view)>& sink);

// Reads whatever `bytes` holds. Never fails: malformed or truncated data gives
// the records that could be read (see the .cpp for the exact rules).
Contents Parse(std::string_view bytes, bool master);

// The same, appending to `records` (whose spare capacity is reused) and
// working in place: `bytes` is used up. With `numberByPosition` each record
// gets its place in `records` (1-based) as its position number instead of the
// number the file gives it.
LockState ParseAppend(std::string& bytes, bool master, std::vector<CharacterRecord>& records,
                      bool numberByPosition = false);

// Fills a buffer from a file as the reader asks: at least the first `want`
// bytes unless the file ends first. Returns how many bytes are in, and sets
// `all` once no more will come.
using FillFn = std::function<size_t(size_t want, bool& all)>;

// The same for a roster: the first `size` bytes of `bytes` are read in place
// and the records appended to `store` stay there, numbered by their place
// (the store keeps `bytes` for them). The records of a file of 4 GB or more
// do not fit the store. With `fill`, the bytes are not there yet: `fill`
// brings them in (at most `size`) as the reader needs them.
LockState ParseInto(const std::shared_ptr<char[]>& bytes, size_t size, bool master, RecordStore& store,
                    const FillFn& fill = {});

// True when `bytes` can be a roster file: it starts with a count of
// characters as the reader reads one (white space and blank lines before it,
// an optional '+', decimal digits that fit 32 bits, only white space after
// it on its line), or it holds no data at all (an empty roster). A text file
// or a picture is not a roster.
bool StartsWithCount(std::string_view bytes);
// True when the first bytes of a file, `bytes`, are enough for
// StartsWithCount to decide: they hold the count's whole line, or a 0x1A.
bool CountLineComplete(std::string_view bytes);

// Adds `delta` to every byte (mod 256), eight bytes at a time.
void AddToBytes(char* p, size_t n, unsigned char delta);

}  // namespace rosterfile
