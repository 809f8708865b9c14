// Fuzz target for the store a roster keeps its records in. The first byte
// picks the kind of file (lowest bit set: master), the rest is the file.
//
// Load leaves a file's records where the reader found them and looks their
// lines up when asked. Whatever the input, the store must hand out exactly
// what the plain reader makes of it, in every way it hands records out (one
// field, all fields, the names, a copy), and a record written over or added
// later must read back as it was given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "RecordStore.h"
#include "RosterFile.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Record i of `store` is `expected`, however it is asked for.
void CheckRecord(const RecordStore& store, size_t i, const CharacterRecord& expected) {
    std::string_view all[RecordStore::kSlotFields];
    store.Fields(i, all);
    const CharacterRecord copy = store.Get(i);
    for (int f = 0; f < kRecordFieldCount; ++f) {
        const RecordField field = static_cast<RecordField>(f);
        Check(store.Field(i, field) == expected.Field(field));
        Check(all[f] == expected.Field(field));
        Check(copy.Field(field) == expected.Field(field));
    }
    const RecordStore::Names names = store.NameFields(i);
    Check(names.first == expected.FirstNameRef() && names.last == expected.LastNameRef() &&
          names.nick == expected.NickNameRef());
}

bool AnyIds(const RecordStore& store) {
    for (size_t i = 0; i < store.size(); ++i) {
        if (!store.Field(i, RecordField::Id).empty()) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool master = (data[0] & 1) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const rosterfile::Contents plain = rosterfile::Parse(bytes, master);
    std::shared_ptr<char[]> buffer(new char[bytes.size() + 1]);
    if (!bytes.empty()) std::memcpy(buffer.get(), bytes.data(), bytes.size());
    RecordStore store;
    const rosterfile::LockState lock = rosterfile::ParseInto(buffer, bytes.size(), master, store);

    Check(store.size() == plain.records.size());
    Check(lock.locked == plain.locked && lock.password == plain.password);
    for (size_t i = 0; i < store.size(); ++i) {
        Check(store.Number(i) == static_cast<int32_t>(i + 1));
        CheckRecord(store, i, plain.records[i]);
    }
    Check(store.AnyIds() == AnyIds(store));

    // Written over and added to: the new records read back, the others stay.
    if (!store.empty()) {
        store.Replace(0, plain.records.back());
        store.Append(plain.records.front());
        CheckRecord(store, 0, plain.records.back());
        CheckRecord(store, store.size() - 1, plain.records.front());
        for (size_t i = 1; i + 1 < store.size(); ++i) CheckRecord(store, i, plain.records[i]);
        Check(store.AnyIds() == AnyIds(store));
        store.Erase(0);
        Check(store.AnyIds() == AnyIds(store));
    }
    return 0;
}
