#include "browse/ExplorerFill.h"

#include <dirent.h>
#include <cerrno>
#include <sys/stat.h>

#include "platform/core/StringTable.h"
#include "util/FileTypes.h"
#include "util/PathUtils.h"

namespace {

std::string JoinFolderName(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + '/' + name;
}

bool StartsWithHiddenMark(const std::string& name) {
    static constexpr char kMark[] = "_hid_";
    if (name.size() < 5) return false;
    for (size_t i = 0; i < 5; ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kMark[i]) return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<CExplorerElement> CreateExplorerElementForPath(const std::string& path,
                                                               const ExplorerFillOptions& options) {
    struct stat st {};
    if (path.empty()) return nullptr;
    // A link that leads nowhere is listed as itself, so that it can be seen and deleted.
    if (stat(path.c_str(), &st) != 0 && !(lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))) return nullptr;
    const bool folder = S_ISDIR(st.st_mode);
    if (!folder) {
        const int category = GetFileCategory(path);
        if (!options.showImageFiles && (category == FILECAT_IMAGE || category == FILECAT_WEB_PAGE)) return nullptr;
        if (!options.showProgramFiles && (category == FILECAT_CONTROL || category == FILECAT_DLL ||
                                          category == FILECAT_EXE || category == FILECAT_SCREEN_SAVER))
            return nullptr;
    }
    auto e = std::make_unique<CExplorerElement>();
    e->SetFileTime(st.st_mtim.tv_sec);
    e->m_dwSize = folder ? 0 : static_cast<uint64_t>(st.st_size);
    e->m_nKind = folder ? EXPLORER_KIND_FOLDER : EXPLORER_KIND_FILE;
    SetElementPath(*e, path);
    // A deleted item, file or folder, is shown, sorted and previewed under its former name.
    if (options.trash) e->ReadInfoFile();
    // Every librarian file gets its information file, so the librarian search can find it.
    else if (options.librarian) {
        // A folder that takes no new file leaves the item without one: it is still listed, and
        // the search finds it by its name. One that cannot be read is left as it is: Properties
        // says why its texts are not shown.
        if (!folder && e->ReadInfoFileWhy() == ENOENT) (void)e->WriteFirstInfoFile();
    } else if (options.itemTexts) {
        e->ReadInfoFile();
    }
    return e;
}

std::unique_ptr<CExplorerElement> CreateParentElement(const std::string& folder) {
    std::string f = folder;
    if (!f.empty() && f.back() == '/') f.pop_back();
    const size_t slash = f.rfind('/');
    if (slash == std::string::npos) return nullptr;
    auto e = std::make_unique<CExplorerElement>();
    e->m_nKind = EXPLORER_KIND_PARENT;
    e->m_strPath = f.substr(0, slash + 1);
    e->m_strFolder = e->m_strPath;
    e->m_strName = orv::LoadString(55168);
    return e;
}

bool IsListedFolderEntry(const std::string& name, bool isFolder, const ExplorerFillOptions& options) {
    if (name.empty() || IsDotFolderName(name)) return false;
    if (options.trash) return GetFileKind(name) == FILEKIND_DELETED_ITEM;
    if (isFolder) return options.showFolders && !(options.librarian && name == "Deleted Items");
    if (StartsWithHiddenMark(name)) return false;
    const int kind = GetFileKind(name);
    return kind != FILEKIND_NONE && kind != FILEKIND_DELETED_ITEM;
}

ExplorerElementList ReadFolderElements(const std::string& folder, bool addParent, const ExplorerFillOptions& options,
                                       const std::function<void(size_t entries)>& entryRead, int* openError) {
    ExplorerElementList items;
    if (openError) *openError = 0;
    if (folder.empty()) return items;
    if (addParent && options.showFolders)
        if (auto parent = CreateParentElement(folder)) items.push_back(std::move(parent));
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        if (openError) *openError = errno;
        return items;
    }
    size_t entries = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entryRead) entryRead(++entries);
        const std::string name = entry->d_name;
        const std::string path = JoinFolderName(folder, name);
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st {};
            isFolder = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (!IsListedFolderEntry(name, isFolder, options)) continue;
        if (auto e = CreateExplorerElementForPath(path, options)) items.push_back(std::move(e));
    }
    closedir(dir);
    return items;
}

void ForEachFolderChange(const std::string& folder, const std::vector<std::string>& lines,
                         const ExplorerFillOptions& options,
                         const std::function<void(char letter, const std::string& path,
                                                  std::unique_ptr<CExplorerElement> element)>& change) {
    for (const std::string& line : lines) {
        if (line.size() < 2) continue;
        const char letter = line[0];
        if (letter != 'D' && letter != 'M' && letter != 'N') continue;
        const std::string path = JoinFolderName(folder, line.substr(1));
        change(letter, path, letter == 'D' ? nullptr : CreateExplorerElementForPath(path, options));
    }
}

bool ApplyFolderChangeLines(ExplorerElementList& items, const std::string& folder,
                            const std::vector<std::string>& lines, const ExplorerFillOptions& options) {
    if (lines.empty()) return false;
    auto find = [&items](const std::string& path) {
        for (auto it = items.begin(); it != items.end(); ++it)
            if (*it && (*it)->m_strPath == path) return it;  // paths are case-sensitive here
        return items.end();
    };
    ForEachFolderChange(folder, lines, options, [&](char letter, const std::string& path, std::unique_ptr<CExplorerElement> e) {
        const auto it = find(path);
        if (letter == 'N') {
            if (e) items.push_back(std::move(e));
            return;
        }
        if (it == items.end()) return;
        const int state = (*it)->m_nSavedState;
        items.erase(it);
        if (letter == 'M' && e) {
            e->m_nSavedState = state;
            items.push_back(std::move(e));
        }
    });
    return true;
}
