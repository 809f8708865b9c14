#include "RosterPreload.h"

#include "form/FormModel.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace preload {

namespace {

class Reading {
public:
    ~Reading() { Wait(); }

    void Start(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_thread.joinable() || m_result) return;
        m_path = path;
        try {
            m_thread = std::thread([this] { Read(); });
        } catch (...) {
            // No thread: the window reads the file itself.
        }
    }

    std::unique_ptr<PreloadedRoster> Take(const std::string& path) {
        Wait();
        std::lock_guard<std::mutex> lock(m_mutex);
        std::unique_ptr<PreloadedRoster> result = std::move(m_result);
        const bool same = result && path == m_path && fileio::StampOf(path) == result->roster.DiskStamp();
        return same ? std::move(result) : nullptr;
    }

    void Wait() {
        if (m_thread.joinable()) m_thread.join();
    }

private:
    // On the thread: m_path does not change while it runs.
    void Read() {
        std::unique_ptr<PreloadedRoster> read = ReadAndSort(m_path);
#if defined(__GLIBC__)
        // What the read and the sort used for a moment was freed to this
        // thread's arena, which keeps it resident unless given back.
        ::malloc_trim(0);
#endif
        if (!read) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_result = std::move(read);
    }

    // The roster at `path`, with its list of everyone sorted, or null. The
    // marker character is looked up in that order. The index search as you
    // type uses is left for the window to make once it shows the roster:
    // here it would hold up the sort, which the window waits for.
    static std::unique_ptr<PreloadedRoster> ReadAndSort(const std::string& path) {
        try {
            auto read = std::make_unique<PreloadedRoster>();
            read->roster.SetFilePath(path);
            if (read->roster.Load() != LoadResult::Ok) return nullptr;
            read->roster.BuildLastFirstLeavingNames();
            read->order.Show(read->roster.DisplayList());
            read->holdsMarker = FormModel::HoldsMarkerCharacter(read->roster, read->order);
            return read;
        } catch (...) {
            // Out of memory: the window reads the file itself, and says so.
            return nullptr;
        }
    }

    std::mutex m_mutex;
    std::thread m_thread;
    std::string m_path;
    std::unique_ptr<PreloadedRoster> m_result;
};

Reading& TheReading() {
    static Reading reading;
    return reading;
}

}  // namespace

void Start(const std::string& path) { TheReading().Start(path); }

std::unique_ptr<PreloadedRoster> Take(const std::string& path) { return TheReading().Take(path); }

void Wait() { TheReading().Wait(); }

void Discard() { TheReading().Take(std::string()); }

}  // namespace preload
