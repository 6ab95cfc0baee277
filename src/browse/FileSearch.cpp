#include "browse/FileSearch.h"

#include <algorithm>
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
// files, in directory order. Unreadable folders give nothing.
struct SearchListing {
    std::vector<std::string> folders;
    std::vector<fs::directory_entry> files;
};

SearchListing ListSearchFolder(const std::string& folder, CSearchState& state) {
    SearchListing out;
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        state.WaitWhilePaused();
        if (state.IsStopped()) break;
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        if (name.empty() || name == "." || name == "..") continue;
        std::error_code sec;
        if (entry.is_symlink(sec)) {
            if (entry.is_regular_file(sec)) out.files.push_back(entry);
            continue;
        }
        if (entry.is_directory(sec))
            out.folders.push_back(entry.path().string());
        else if (entry.is_regular_file(sec))
            out.files.push_back(entry);
    }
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

bool SearchDateMatches(const fs::directory_entry& entry, const ComputerSearchCriteria& c) {
    std::error_code ec;
    const auto ftime = entry.last_write_time(ec);
    if (ec) return false;
    const auto sys = std::chrono::file_clock::to_sys(ftime);
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(sys));
    return t >= c.dateFrom && t <= c.dateTo;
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
    for (const fs::directory_entry& entry : listing.files) {
        state.WaitWhilePaused();
        if (state.IsStopped()) return;
        const std::string path = entry.path().string();
        const int category = GetFileCategory(path);
        if (!SearchTypeAccepts(c.typeIndex, category)) continue;
        const std::string name = entry.path().filename().string();
        if (!lowerText.empty() && !SearchNameMatches(name, lowerText)) continue;
        if (c.dateOn && !SearchDateMatches(entry, c)) continue;
        if (c.sizeOn) {
            std::error_code ec;
            const uint64_t size = entry.file_size(ec);
            if (ec || !SearchSizeMatches(size, c.sizeMode, c.sizeKB)) continue;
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
    for (const fs::directory_entry& entry : listing.files)
        if (SearchLower(entry.path().extension().string()) == ".ii") ++count;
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
    for (const fs::directory_entry& entry : listing.files) {
        state.WaitWhilePaused();
        if (state.IsStopped()) return;
        const std::string path = entry.path().string();
        const int category = GetFileCategory(path);
        if (category == 0) continue;
        state.AddDone();
        if (!SearchTypeAccepts(c.typeIndex, category)) continue;
        CExplorerElement element;
        SetElementPath(element, path);
        if (!element.ReadInfoFile()) continue;
        const std::string name = entry.path().filename().string();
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
    const uint32_t fileKb = static_cast<uint32_t>(bytes & 0xFFFFFFFFu) / 1024;
    return mode == 0 ? fileKb > kb : fileKb < kb;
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

void RunComputerSearch(const ComputerSearchCriteria& criteria, CSearchState& state) {
    const std::string folder = TrimTrailingSlash(criteria.folder);
    state.SetTotal(CountSearchFolders(folder, 0, criteria, state));
    if (!state.IsStopped()) SearchComputerFolder(folder, 0, criteria, SearchLower(criteria.text), state);
    state.Finish();
}

void RunLibrarianSearch(const LibrarianSearchCriteria& criteria, CSearchState& state) {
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
