#pragma once
// Worker threads that build thumbnails (CExplorerElement::LoadThumbnail) on copies of list
// elements, each its own file at the same time. They never touch a widget: the list hands them
// jobs and takes finished copies back on its own thread at each tick.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "browse/ExplorerElement.h"

class CThumbnailWorkers {
public:
    struct Done {
        uint64_t id = 0;
        uint64_t generation = 0;
        std::unique_ptr<CExplorerElement> element;
    };

    // As many threads as cores, but no more than the memory holds: each thread may have one
    // image of up to kMaxDibBytes and a copy of it in hand, and together they keep to half of
    // the physical memory.
    static int DefaultThreadCount();

    explicit CThumbnailWorkers(int threads = DefaultThreadCount());
    ~CThumbnailWorkers();
    CThumbnailWorkers(const CThumbnailWorkers&) = delete;
    CThumbnailWorkers& operator=(const CThumbnailWorkers&) = delete;

    // Queues a copy of the element (from the thread that made the workers); `generation` comes
    // back with it so that results of an older fill are dropped.
    void Submit(uint64_t id, uint64_t generation, const CExplorerElement& element, bool trash);
    // Drops the jobs not started yet and stops those running: their readers give up at the
    // next row and nothing of them comes back (the files are not bad, just no longer wanted).
    void ClearQueue();
    std::vector<Done> TakeDone();
    // Jobs queued or running.
    int Pending() const;
    // Jobs running.
    int Running() const;
    // The threads the workers run on (started with the first job).
    int Threads() const { return m_nThreads; }

private:
    struct Job {
        uint64_t id;
        uint64_t generation;
        std::unique_ptr<CExplorerElement> element;
        bool trash;
    };
    void Run();
    void StopRunning();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    std::vector<Done> m_done;
    // The stop flags of the running jobs.
    std::vector<std::atomic<bool>*> m_runningStops;
    bool m_stop = false;
    int m_nThreads = 1;
    std::vector<std::thread> m_threads;
};
