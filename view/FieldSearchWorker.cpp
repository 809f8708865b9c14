/*
 * Scans the records on a thread of its own in chunks, handing finds to the batch callback, and
 * stops early through an atomic flag that Stop sets and Start clears.
 */
#include "FieldSearchWorker.h"

#include <algorithm>
#include <chrono>

void FieldSearchWorker::Start(std::shared_ptr<const RecordStore> records, const fieldsearch::Pattern& pattern,
                              uint64_t generation, std::shared_ptr<const std::vector<uint32_t>> among) {
    // The old thread is joined before the flag is cleared; clearing it first could leave the old
    // search running.
    Stop();
    m_stop = false;
    m_thread = std::thread(&FieldSearchWorker::Run, this, std::move(records), pattern, generation, std::move(among));
}

void FieldSearchWorker::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

// The first find is handed over at once, so that the first character shows
// early; later ones every so often, as each batch makes the list refill.
void FieldSearchWorker::Run(std::shared_ptr<const RecordStore> records, fieldsearch::Pattern pattern,
                            uint64_t generation, std::shared_ptr<const std::vector<uint32_t>> among) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kBatchEvery = std::chrono::milliseconds(50);
    constexpr size_t kStep = 4096;
    std::vector<uint32_t> found;
    bool handedAny = false;
    auto last = Clock::now();
    const size_t count = among ? among->size() : records->size();
    for (size_t from = 0; from < count; from += kStep) {
        const size_t to = std::min(count, from + kStep);
        const bool whole = among ? fieldsearch::ScanAmong(pattern, *records, *among, from, to, found, &m_stop)
                                 : fieldsearch::Scan(pattern, *records, from, to, found, &m_stop);
        // A chunk not scanned whole means the search was stopped: no final batch follows.
        if (!whole) return;
        // After the first batch, finds wait until 50 ms have passed since the last one.
        if (found.empty() || (handedAny && Clock::now() - last < kBatchEvery)) continue;
        m_batch(generation, std::move(found), false);
        // The moved-from vector is cleared so that the next chunk starts empty.
        found.clear();
        handedAny = true;
        last = Clock::now();
    }
    // The last batch, marked done, is sent even when it holds nothing.
    if (!m_stop) m_batch(generation, std::move(found), true);
}
