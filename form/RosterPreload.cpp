#include "RosterPreload.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
        std::unique_ptr<PreloadedRoster> read;
        try {
            read = std::make_unique<PreloadedRoster>();
            read->roster.SetFilePath(m_path);
            if (read->roster.Load() != LoadResult::Ok) return;
            read->roster.BuildLastFirst();
            std::vector<uint32_t> rows;
            read->order.Show(read->roster.DisplayList(), rows);
        } catch (...) {
            // Out of memory: the window reads the file itself, and says so.
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_result = std::move(read);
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
