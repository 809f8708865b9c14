#pragma once
// The roster's writes on a thread of their own, one at a time, so that the
// form goes on answering while a large file is written and synced.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "RecordStore.h"
#include "Roster.h"

class BackgroundWrite {
public:
    BackgroundWrite() = default;
    // Waits for the write under way: a roster is never left half written.
    ~BackgroundWrite();
    BackgroundWrite(const BackgroundWrite&) = delete;
    BackgroundWrite& operator=(const BackgroundWrite&) = delete;

    // Run on the writing thread each time a write ends; it must do no more
    // than pass the word to the thread that takes the outcome. Empty: none.
    void SetNotice(std::function<void()> notice);

    // Starts writing a copy of `records` as `job` says. Only while !Busy():
    // a write never overtakes another. The copy shares the records' text and
    // index (RecordStore), so taking it costs the form next to nothing; a
    // change of the roster while the write runs copies the index then.
    void Start(SaveJob job, const RecordStore& records);
    // A write was started and its outcome has not been taken yet.
    bool Busy() const;
    // The write has ended and its outcome waits to be taken.
    bool Ended() const;
    // Returns once the write under way, if any, has ended.
    void Wait() const;
    // The outcome of the write that ended; false while none has.
    bool Take(SaveJob& job, SaveResult& result);

private:
    enum class Step { Idle, Queued, Writing, Ended };
    void Run();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::function<void()> m_notice;
    Step m_step = Step::Idle;
    bool m_quit = false;
    SaveJob m_job;
    RecordStore m_records;
    SaveResult m_result = SaveResult::Ok;
    std::thread m_thread;  // started by the first write
};
