#pragma once
// The computer and librarian searches: criteria, the shared progress record and the walkers,
// which run on a worker thread and only touch the record (under its lock).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

// Type index of the find dialogs (0 "All Supported Files" .. 4 "Images").
bool SearchTypeAccepts(int typeIndex, int category);

// Size test on the whole size: "at least" (mode 0) N KB is N x 1024 bytes or more, "at most"
// (mode 1) N x 1024 bytes or fewer.
bool SearchSizeMatches(uint64_t bytes, int mode, uint32_t kb);

// Name test on a lower-cased criterion: a pattern when it holds '*' or '?', else a substring.
bool SearchNameMatches(const std::string& fileName, const std::string& lowerText);

// True when `path` lies in `root` (the root itself included), compared by whole components.
bool IsPathInFolder(const std::string& path, const std::string& root);

struct ComputerSearchCriteria {
    std::string text;
    std::string folder;
    bool subfolders = true;
    int typeIndex = 0;
    bool dateOn = false;
    std::time_t dateFrom = 0;
    std::time_t dateTo = 0;
    bool sizeOn = false;
    int sizeMode = 0;
    uint32_t sizeKB = 0;
    std::string librarianRoot;  // never entered
};

struct LibrarianSearchCriteria {
    std::string name;
    std::string author;
    std::string keyword;
    std::string description;
    int typeIndex = 0;
    bool subfolders = true;
    std::string folder;
    std::string librarianRoot;
};

// What a search worker shares with the interface. Texts and the found list are read under the
// lock; the flags are atomics. Pause holds the worker between two directory entries.
class CSearchState {
public:
    void Reset();
    void Stop() { m_bStopped = true; Resume(); }
    bool IsStopped() const { return m_bStopped; }
    bool IsFinished() const { return m_bFinished; }
    void Pause();
    void Resume();

    // Worker side.
    void WaitWhilePaused();
    void SetTotal(int total);
    void AddDone();
    void SetFolder(const std::string& folder);
    void AddFound(const std::string& path, const std::string& shownName);
    // The folder searched in could not be read (an errno): nothing was searched.
    void SetFolderRefused(int error) { m_nFolderRefused = error; }
    void Finish();

    // Interface side.
    struct Snapshot {
        int total = 0;
        int done = 0;
        size_t found = 0;
        std::string folder;
        std::string file;
    };
    Snapshot Read() const;
    // The found paths move out (the state keeps none).
    std::vector<std::string> TakeFound();
    size_t FoundCount() const;
    // 0, or why the folder searched in could not be read.
    int FolderRefused() const { return m_nFolderRefused; }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_resume;
    bool m_bPaused = false;
    std::atomic<bool> m_bStopped{false};
    std::atomic<bool> m_bFinished{false};
    std::atomic<int> m_nFolderRefused{0};
    int m_nTotal = 0;
    int m_nDone = 1;
    std::string m_strFolder;
    std::string m_strFile;
    std::vector<std::string> m_found;
};

// The walkers; both end with state.Finish().
void RunComputerSearch(const ComputerSearchCriteria& criteria, CSearchState& state);
void RunLibrarianSearch(const LibrarianSearchCriteria& criteria, CSearchState& state);

// The web address of an image search for a query on engine 0-5 (Google, Windows Live,
// AltaVista, AllTheWeb, PicSearch, Flickr); empty for any other engine.
std::string ImageSearchAddress(int engine, const std::string& query);
