#include "browse/FileSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <filesystem>
#include <system_error>

#include "browse/ExplorerElement.h"
#include "util/FileTypes.h"
#include "util/TextFields.h"
#include "util/Wildcard.h"

namespace fs = std::filesystem;

namespace {

std::string SearchLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

std::string TrimTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// One listing: subfolders (never through a link: a link loop would recurse without end) and
// files (a link to a file counts), in directory order. Unreadable folders give nothing. Read with
// readdir and the entry types it gives: no path objects and no stat for most entries.
struct SearchListing {
    std::string base;  // the folder with a final '/'
    std::vector<std::string> folders;
    std::vector<std::string> files;  // names
};

SearchListing ListSearchFolder(const std::string& folder, CSearchState& state) {
    SearchListing out;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return out;
    const int fd = ::dirfd(dir);
    std::string& base = out.base;
    base = folder;
    if (base.empty() || base.back() != '/') base += '/';
    while (const dirent* entry = ::readdir(dir)) {
        state.WaitWhilePaused();
        if (state.IsStopped()) break;
        const char* name = entry->d_name;
        if (!name[0] || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        unsigned char type = entry->d_type;
        struct stat st {};
        if (type == DT_UNKNOWN) {
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
        }
        if (type == DT_LNK) {
            if (::fstatat(fd, name, &st, 0) == 0 && S_ISREG(st.st_mode)) out.files.emplace_back(name);
            continue;
        }
        if (type == DT_DIR) out.folders.push_back(base + name);
        else if (type == DT_REG) out.files.emplace_back(name);
    }
    ::closedir(dir);
    return out;
}

int CountSearchFolders(const std::string& folder, int depth, const ComputerSearchCriteria& c, CSearchState& state) {
    if (depth >= 3 || state.IsStopped()) return 0;
    int count = 0;
    for (const std::string& sub : ListSearchFolder(folder, state).folders) {
        if (state.IsStopped()) break;
        if (!c.librarianRoot.empty() && IsPathInFolder(sub, c.librarianRoot)) continue;
        count += CountSearchFolders(sub, depth + 1, c, state);
    }
    return count + 1;
}

bool SearchDateMatches(const struct stat& st, const ComputerSearchCriteria& c) {
    return st.st_mtime >= c.dateFrom && st.st_mtime <= c.dateTo;
}

void SearchComputerFolder(const std::string& folder, int depth, const ComputerSearchCriteria& c,
                          const std::string& lowerText, CSearchState& state) {
    if (state.IsStopped()) return;
    SearchListing listing = ListSearchFolder(folder, state);
    if (c.subfolders) {
        for (const std::string& sub : listing.folders) {
            if (state.IsStopped()) return;
            if (!c.librarianRoot.empty() && IsPathInFolder(sub, c.librarianRoot)) continue;
            SearchComputerFolder(sub, depth + 1, c, lowerText, state);
        }
    }
    state.SetFolder(folder);
    for (const std::string& name : listing.files) {
        state.WaitWhilePaused();
        if (state.IsStopped()) return;
        // The name first: it turns most files away without the type table.
        if (!lowerText.empty() && !SearchNameMatches(name, lowerText)) continue;
        if (!SearchTypeAccepts(c.typeIndex, GetFileCategory(name))) continue;
        const std::string path = listing.base + name;
        if (c.dateOn || c.sizeOn) {
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0) continue;
            if (c.dateOn && !SearchDateMatches(st, c)) continue;
            if (c.sizeOn && !SearchSizeMatches(static_cast<uint64_t>(st.st_size), c.sizeMode, c.sizeKB)) continue;
        }
        state.AddFound(path, name);
    }
    if (depth <= 2) state.AddDone();
}

bool IsDeletedItemsFolder(const std::string& path) {
    return SearchLower(fs::path(path).filename().string()) == "deleted items";
}

int CountLibrarianItems(const std::string& folder, CSearchState& state) {
    int count = 0;
    SearchListing listing = ListSearchFolder(folder, state);
    for (const std::string& sub : listing.folders) {
        if (state.IsStopped()) return count;
        if (!IsDeletedItemsFolder(sub)) count += CountLibrarianItems(sub, state);
    }
    for (const std::string& name : listing.files)
        if (SearchLower(fs::path(name).extension().string()) == ".ii") ++count;
    return count;
}

// An item's own text must hold the criterion (an empty criterion passes).
bool SearchTextHolds(const std::string& own, const std::string& lowerCriterion) {
    if (lowerCriterion.empty()) return true;
    return !own.empty() && SearchLower(own).find(lowerCriterion) != std::string::npos;
}

struct LowerLibrarianTexts {
    std::string name, author, keyword, description;
};

void SearchLibrarianFolder(const std::string& folder, const LibrarianSearchCriteria& c, const LowerLibrarianTexts& t,
                           CSearchState& state) {
    if (state.IsStopped()) return;
    SearchListing listing = ListSearchFolder(folder, state);
    if (c.subfolders) {
        for (const std::string& sub : listing.folders) {
            if (state.IsStopped()) return;
            if (!IsDeletedItemsFolder(sub)) SearchLibrarianFolder(sub, c, t, state);
        }
    }
    const std::string root = TrimTrailingSlash(c.librarianRoot);
    std::string shown = folder;
    if (IsPathInFolder(folder, root)) shown = folder.substr(std::min(folder.size(), root.size()));
    state.SetFolder(shown);
    for (const std::string& name : listing.files) {
        state.WaitWhilePaused();
        if (state.IsStopped()) return;
        const std::string path = listing.base + name;
        const int category = GetFileCategory(path);
        if (category == 0) continue;
        state.AddDone();
        if (!SearchTypeAccepts(c.typeIndex, category)) continue;
        CExplorerElement element;
        SetElementPath(element, path);
        // An item whose texts were never written (the librarian writes them when it first lists
        // its folder) or cannot be read is still found by its name, with empty texts.
        if (!element.ReadInfoFile()) {
            element.m_strAuthor.clear();
            element.m_strKeywords.clear();
            element.m_strDescription.clear();
        }
        if (!t.name.empty() && !SearchNameMatches(name, t.name)) continue;
        if (!SearchTextHolds(element.m_strAuthor, t.author) || !SearchTextHolds(element.m_strKeywords, t.keyword) ||
            !SearchTextHolds(element.m_strDescription, t.description))
            continue;
        state.AddFound(path, name.size() > 4 ? name.substr(0, name.size() - 4) : std::string());
    }
}

}  // namespace

bool SearchTypeAccepts(int typeIndex, int category) {
    if (category == FILECAT_OTHER) return false;
    switch (typeIndex) {
        case 0: return true;
        case 1: return category == FILECAT_CURSOR || category == FILECAT_CURSOR_LIBRARY;
        case 2:
            return category == FILECAT_CONTROL || category == FILECAT_DLL || category == FILECAT_EXE ||
                   category == FILECAT_SCREEN_SAVER;
        case 3: return category == FILECAT_ICON || category == FILECAT_ICON_LIBRARY;
        case 4: return category == FILECAT_IMAGE;
        default: return false;
    }
}

bool SearchSizeMatches(uint64_t bytes, int mode, uint32_t kb) {
    // Whole bytes against N x 1024: a file of 4.5 KB is at least 4 KB and not at most 4 KB.
    const uint64_t limit = uint64_t{kb} * 1024;
    return mode == 0 ? bytes >= limit : bytes <= limit;
}

bool SearchNameMatches(const std::string& fileName, const std::string& lowerText) {
    const std::string lower = SearchLower(fileName);
    if (lowerText.find_first_of("*?") != std::string::npos) return MatchWildcard(lower.c_str(), lowerText.c_str(), true);
    return lower.find(lowerText) != std::string::npos;
}

bool IsPathInFolder(const std::string& path, const std::string& root) {
    const std::string r = TrimTrailingSlash(root);
    if (r.empty()) return false;
    if (r == "/") return !path.empty() && path.front() == '/';
    if (path.size() < r.size() || path.compare(0, r.size(), r) != 0) return false;
    return path.size() == r.size() || path[r.size()] == '/';
}

void CSearchState::Reset() {
    std::lock_guard lock(m_mutex);
    m_bPaused = false;
    m_bStopped = false;
    m_bFinished = false;
    m_nFolderRefused = 0;
    m_nTotal = 0;
    m_nDone = 1;
    m_strFolder.clear();
    m_strFile.clear();
    m_found.clear();
}

void CSearchState::Pause() {
    std::lock_guard lock(m_mutex);
    m_bPaused = true;
}

void CSearchState::Resume() {
    {
        std::lock_guard lock(m_mutex);
        m_bPaused = false;
    }
    m_resume.notify_all();
}

void CSearchState::WaitWhilePaused() {
    std::unique_lock lock(m_mutex);
    m_resume.wait(lock, [this] { return !m_bPaused || m_bStopped; });
}

void CSearchState::SetTotal(int total) {
    std::lock_guard lock(m_mutex);
    m_nTotal = total;
}

void CSearchState::AddDone() {
    std::lock_guard lock(m_mutex);
    ++m_nDone;
}

void CSearchState::SetFolder(const std::string& folder) {
    std::lock_guard lock(m_mutex);
    m_strFolder = folder;
}

void CSearchState::AddFound(const std::string& path, const std::string& shownName) {
    std::lock_guard lock(m_mutex);
    m_found.push_back(path);
    m_strFile = shownName;
}

void CSearchState::Finish() { m_bFinished = true; }

CSearchState::Snapshot CSearchState::Read() const {
    std::lock_guard lock(m_mutex);
    Snapshot s;
    s.total = m_nTotal;
    s.done = std::min(m_nDone, std::max(m_nTotal, 0));
    s.found = m_found.size();
    s.folder = m_strFolder;
    s.file = m_strFile;
    return s;
}

std::vector<std::string> CSearchState::TakeFound() {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    out.swap(m_found);
    return out;
}

size_t CSearchState::FoundCount() const {
    std::lock_guard lock(m_mutex);
    return m_found.size();
}

// Zero when the folder can be listed, else why not (a folder within that refuses is passed over).
static int FolderListingRefused(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return errno ? errno : EIO;
    ::closedir(dir);
    return 0;
}

void RunComputerSearch(const ComputerSearchCriteria& criteria, CSearchState& state) {
    const std::string folder = TrimTrailingSlash(criteria.folder);
    if (const int refused = FolderListingRefused(folder)) {
        state.SetFolderRefused(refused);
        state.Finish();
        return;
    }
    state.SetTotal(CountSearchFolders(folder, 0, criteria, state));
    if (!state.IsStopped()) SearchComputerFolder(folder, 0, criteria, SearchLower(criteria.text), state);
    state.Finish();
}

void RunLibrarianSearch(const LibrarianSearchCriteria& criteria, CSearchState& state) {
    // A folder that cannot be listed (gone, refused) is no empty result.
    if (const int refused = FolderListingRefused(TrimTrailingSlash(criteria.folder))) {
        state.SetFolderRefused(refused);
        state.Finish();
        return;
    }
    state.SetTotal(CountLibrarianItems(TrimTrailingSlash(criteria.librarianRoot), state));
    const LowerLibrarianTexts texts{SearchLower(criteria.name), SearchLower(criteria.author),
                                    SearchLower(criteria.keyword), SearchLower(criteria.description)};
    if (!state.IsStopped()) SearchLibrarianFolder(TrimTrailingSlash(criteria.folder), criteria, texts, state);
    state.Finish();
}

std::string ImageSearchAddress(int engine, const std::string& query) {
    static const char* const kHostAndPath[][2] = {
        {"https://www.google.com/images?q=", "&hl=en"},
        {"https://www.bing.com/images/results.aspx?q=", "&hl=en"},
        {"https://www.altavista.com/image/results?q=", "&stype=simage"},
        {"https://www.alltheweb.com/search?cat=img&query=", ""},
        {"https://www.picsearch.com/search.cgi?q=", ""},
        {"https://www.flickr.com/photos/tags/", ""},
    };
    if (engine < 0 || engine >= 6) return {};
    return std::string(kHostAndPath[engine][0]) + UrlEncode(query) + kHostAndPath[engine][1];
}
