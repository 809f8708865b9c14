#include "BackgroundWrite.h"

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <utility>

BackgroundWrite::~BackgroundWrite() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        m_notice = nullptr;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void BackgroundWrite::SetNotice(std::function<void()> notice) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_notice = std::move(notice);
}

void BackgroundWrite::Start(SaveJob job, const RecordStore& records, std::chrono::milliseconds holdFor) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_step != Step::Idle) return;
        m_job = std::move(job);
        m_records = records;
        m_step = Step::Queued;
        m_held = holdFor.count() > 0;
        m_holdEnds = std::chrono::steady_clock::now() + holdFor;
    }
    if (!m_thread.joinable()) m_thread = std::thread(&BackgroundWrite::Run, this);
    m_changed.notify_all();
}

bool BackgroundWrite::Busy() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_step != Step::Idle;
}

bool BackgroundWrite::Ended() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_step == Step::Ended;
}

void BackgroundWrite::Wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_held) {
        m_held = false;
        m_changed.notify_all();
    }
    m_changed.wait(lock, [this] { return m_step == Step::Idle || m_step == Step::Ended; });
}

bool BackgroundWrite::Take(SaveJob& job, SaveResult& result) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_step != Step::Ended) return false;
    job = std::move(m_job);
    result = m_result;
    m_step = Step::Idle;
    return true;
}

void BackgroundWrite::Run() {
#ifdef __linux__
    // Below the form's thread: on a busy machine the form answers first.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 5);
#endif
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // A write that was started is finished even when the owner goes.
        m_changed.wait(lock, [this] { return m_step == Step::Queued || m_quit; });
        if (m_step != Step::Queued) return;
        // Held for a moment; one that is waited for, or whose owner goes,
        // begins at once.
        m_changed.wait_until(lock, m_holdEnds, [this] { return !m_held || m_quit; });
        m_held = false;
        m_step = Step::Writing;
        lock.unlock();
        const SaveResult result = m_job.Run(m_records);
        m_records = RecordStore();  // its share of the records goes before the word does
        lock.lock();
        m_result = result;
        m_step = Step::Ended;
        m_changed.notify_all();
        if (m_notice) m_notice();
    }
}
