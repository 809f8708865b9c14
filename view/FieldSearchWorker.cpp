#include "FieldSearchWorker.h"

#include <algorithm>
#include <chrono>

void FieldSearchWorker::Start(std::shared_ptr<const RecordStore> records, const fieldsearch::Pattern& pattern,
                              uint64_t generation) {
    Stop();
    m_stop = false;
    m_thread = std::thread(&FieldSearchWorker::Run, this, std::move(records), pattern, generation);
}

void FieldSearchWorker::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

// The first find is handed over at once, so that the first character shows
// early; later ones every so often, as each batch makes the list refill.
void FieldSearchWorker::Run(std::shared_ptr<const RecordStore> records, fieldsearch::Pattern pattern,
                            uint64_t generation) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kBatchEvery = std::chrono::milliseconds(50);
    constexpr size_t kStep = 4096;
    std::vector<uint32_t> found;
    bool handedAny = false;
    auto last = Clock::now();
    const size_t count = records->size();
    for (size_t from = 0; from < count; from += kStep) {
        if (!fieldsearch::Scan(pattern, *records, from, std::min(count, from + kStep), found, &m_stop)) return;
        if (found.empty() || (handedAny && Clock::now() - last < kBatchEvery)) continue;
        m_batch(generation, std::move(found), false);
        found.clear();
        handedAny = true;
        last = Clock::now();
    }
    if (!m_stop) m_batch(generation, std::move(found), true);
}
