#pragma once
// The roster's writes on a thread of their own, one at a time, so that the
// form goes on answering while a large file is written and synced.
#include <chrono>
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
    // The write waits `holdFor` before it begins (unless Wait() is called):
    // time for the window to show the change without sharing the processor
    // and its memory with the write meanwhile.
    void Start(SaveJob job, const RecordStore& records,
               std::chrono::milliseconds holdFor = std::chrono::milliseconds(0));
    // A write was started and its outcome has not been taken yet.
    bool Busy() const;
    // The write has ended and its outcome waits to be taken.
    bool Ended() const;
    // Returns once the write under way, if any, has ended; a write that is
    // held begins at once.
    void Wait();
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
    bool m_held = false;  // the write queued waits until m_holdEnds
    std::chrono::steady_clock::time_point m_holdEnds;
    SaveJob m_job;
    RecordStore m_records;
    SaveResult m_result = SaveResult::Ok;
    std::thread m_thread;  // started by the first write
};
