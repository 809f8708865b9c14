#pragma once
// Runs an "Any Field" search of a large roster on a thread of its own, over a
// copy of the records (their text is shared, not copied), so that the window
// answers while it runs. What it finds is handed over in batches; a new
// search, or the worker's end, stops the one running at its next look at the
// stop flag (every few hundred records).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "FieldSearch.h"
#include "RecordStore.h"

class FieldSearchWorker {
public:
    // Gets the records found since the last batch, and whether every record
    // has been looked at. Called on the worker's thread: it must pass them on
    // to the form's thread.
    using Batch = std::function<void(uint64_t generation, std::vector<uint32_t> found, bool done)>;

    explicit FieldSearchWorker(Batch batch) : m_batch(std::move(batch)) {}
    ~FieldSearchWorker() { Stop(); }
    FieldSearchWorker(const FieldSearchWorker&) = delete;
    FieldSearchWorker& operator=(const FieldSearchWorker&) = delete;

    // Stops the search under way, then searches `records` for `pattern`:
    // all of them, or with `among` only those it lists (ascending).
    void Start(std::shared_ptr<const RecordStore> records, const fieldsearch::Pattern& pattern, uint64_t generation,
               std::shared_ptr<const std::vector<uint32_t>> among = nullptr);
    // Stops the search under way and waits for its thread.
    void Stop();

private:
    void Run(std::shared_ptr<const RecordStore> records, fieldsearch::Pattern pattern, uint64_t generation,
             std::shared_ptr<const std::vector<uint32_t>> among);

    Batch m_batch;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
