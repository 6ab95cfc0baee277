/*
 * Runs thumbnail jobs on a fixed set of threads that share one queue, one result list and one
 * mutex. Submit() queues a copy, Run() loads it with the mutex released, and TakeDone() hands over
 * what has finished since the last call. Results come in the order they finish, not the order they
 * were queued.
 */
#include "browse/ThumbnailWorkers.h"

#include <unistd.h>

#include <algorithm>

#include "platform/core/Progress.h"
#include "image/PackedDib.h"

int CThumbnailWorkers::DefaultThreadCount() {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    // Without a known memory size, two threads at most.
    if (pages <= 0 || pageSize <= 0) return std::min(cores, 2);
    const uint64_t memory = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    const uint64_t perThread = 2 * uint64_t{kMaxDibBytes};
    // The cap of 1024 comes before the cast, so that the count fits an int.
    const int fits = static_cast<int>(std::min<uint64_t>(memory / 2 / perThread, 1024));
    return std::clamp(fits, 1, cores);
}

// The threads start with the first job: a list that never shows a thumbnail (the docked
// librarian at start) costs no threads.
CThumbnailWorkers::CThumbnailWorkers(int threads) : m_nThreads(std::max(threads, 1)) {}

CThumbnailWorkers::~CThumbnailWorkers() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_queue.clear();
        StopRunning();
    }
    m_wake.notify_all();
    // Joined with the mutex released, because a running worker must take it once more before it
    // can see m_stop.
    for (std::thread& t : m_threads) t.join();
}

void CThumbnailWorkers::Submit(uint64_t id, uint64_t generation, const CExplorerElement& element, bool trash) {
    auto copy = std::make_unique<CExplorerElement>(element);
    // m_threads is used without the lock, so only the owner's thread may call this.
    if (m_threads.empty())
        for (int i = 0; i < m_nThreads; ++i) m_threads.emplace_back([this] { Run(); });
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back({id, generation, std::move(copy), trash});
    }
    m_wake.notify_one();
}

void CThumbnailWorkers::ClearQueue() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
    StopRunning();
}

void CThumbnailWorkers::StopRunning() {
    // The caller holds m_mutex, which keeps the flags pointed to alive.
    for (std::atomic<bool>* stop : m_runningStops) stop->store(true, std::memory_order_relaxed);
}

std::vector<CThumbnailWorkers::Done> CThumbnailWorkers::TakeDone() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_done, {});
}

int CThumbnailWorkers::Pending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_queue.size() + m_runningStops.size());
}

int CThumbnailWorkers::Running() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_runningStops.size());
}

void CThumbnailWorkers::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop) return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // The flag lives on this thread's stack. Its address is listed and erased under the mutex,
        // so StopRunning() cannot reach it after its life has ended.
        std::atomic<bool> stop{false};
        m_runningStops.push_back(&stop);
        lock.unlock();
        {
            const orv::ReadStopGuard stopGuard(&stop);
            job.element->LoadThumbnail(job.trash);
        }
        lock.lock();
        std::erase(m_runningStops, &stop);
        // A stopped job may hold half a picture, so its element is dropped here.
        if (!stop.load(std::memory_order_relaxed))
            m_done.push_back({job.id, job.generation, std::move(job.element)});
    }
}
