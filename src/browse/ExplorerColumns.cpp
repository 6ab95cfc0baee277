/*
 * Produces what the thumbnail lists show for an element: column headers, cell texts, tile status
 * and info tips, and the order in which elements sort. The flavour chooses the column set, and a
 * column is known by its index alone, so the header list, the cell texts and the comparison must
 * agree on what each index means. The texts come from fields the element already holds; no file is
 * opened here. Picture details depend on the loaded state or on a source width other than 0, so an
 * element not yet loaded shows its plain file data.
 */
#include "browse/ExplorerColumns.h"

#include "browse/BrowseSettings.h"
#include "platform/core/StringTable.h"
#include "util/FileTypes.h"
#include "util/PathUtils.h"
#include "util/Texts.h"

namespace {

enum : uint32_t {
    IDS_FOLDER = 55167,
    IDS_PARENT_FOLDER_TYPE = 55169,
    IDS_TILE_ERROR = 55234,
    IDS_COL_NAME = 55345,
    IDS_COL_EXT = 55346,
    IDS_COL_SIZE = 55347,
    IDS_COL_MODIFIED = 55348,
    IDS_COL_PROPERTIES = 55349,
    IDS_COL_TYPE = 55350,
    IDS_COL_DELETED = 55351,
    IDS_COL_FROM_FOLDER = 55352,
    IDS_COL_LOCATION = 55353,
    IDS_LOAD_ERROR = 55549,
    IDS_NO_CURSOR = 55609,
    IDS_IMAGE_PROPERTIES = 55683,
};

// Bytes outside A to Z pass unchanged, so UTF-8 sequences stay whole.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ElementDate(const CExplorerElement& e) {
    // SetFileTime never produces a key of 0, since the year is part of it; 0 therefore means that
    // no time was set.
    if (e.m_dwDateKey == 0) return {};
    return FormatDosDateTime(static_cast<uint16_t>(e.m_nDosDate), static_cast<uint16_t>(e.m_nDosTime));
}

std::string DeletionDate(const CExplorerElement& e) {
    if (e.m_nDelDosDate == 0) return {};
    return FormatDosDateTime(static_cast<uint16_t>(e.m_nDelDosDate), static_cast<uint16_t>(e.m_nDelDosTime));
}

std::string FromFolderText(const CExplorerElement& e) {
    const size_t n = g_browseSettings.strLibrarianRoot.size();
    // Cuts by length without comparing, so the stored folder has to begin with the root: with
    // "/lib/" as root, "/lib/Animals/" gives "Animals/", and the root itself gives an empty text.
    return e.m_strFromFolder.size() > n ? e.m_strFromFolder.substr(n) : std::string();
}

std::string LocationText(const CExplorerElement& e) {
    std::string folder, name;
    SplitPath(e.m_strPath, folder, name);
    // The folder has no trailing '/': a file right in the root shows the root's full path.
    const std::string& root = g_browseSettings.strLibrarianRoot;
    // The root ends in '/', so a match stops at a folder boundary: with "/lib/" as root,
    // "/lib/Animals" gives "Animals" while "/library" stays whole.
    if (!root.empty() && folder.size() >= root.size() && CompareNoCase(folder.substr(0, root.size()), root) == 0)
        return folder.substr(root.size());
    return folder;
}

// The date is widened before it is multiplied. A DOS time is below 65536, so a later date
// outweighs whatever the time is.
int64_t DosStamp(uint32_t date, uint32_t time) { return int64_t{date} * 65536 + time; }

int CompareNumbers(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned bytes, so non-ASCII text sorts after ASCII whether or not char is
        // signed.
        const auto ca = static_cast<unsigned char>(FoldAscii(a[i])), cb = static_cast<unsigned char>(FoldAscii(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one text begins with the other, the shorter comes first: "Cat" before "cat2". Equal
    // lengths here mean equal texts apart from case.
    return CompareNumbers(static_cast<int64_t>(a.size()), static_cast<int64_t>(b.size()));
}

std::vector<uint32_t> ExplorerColumnHeaderIds(const ExplorerListFlavour& f) {
    if (f.librarian) {
        if (f.trash) return {IDS_COL_NAME, IDS_COL_SIZE, IDS_COL_DELETED, IDS_COL_FROM_FOLDER};
        return {IDS_COL_NAME, IDS_COL_SIZE, IDS_COL_MODIFIED, IDS_COL_PROPERTIES};
    }
    std::vector<uint32_t> ids{IDS_COL_NAME, IDS_COL_EXT, IDS_COL_SIZE, IDS_COL_MODIFIED, IDS_COL_PROPERTIES, IDS_COL_TYPE};
    // Appended last, so that indexes 0 to 5 mean the same with and without a search.
    if (f.search) ids.push_back(IDS_COL_LOCATION);
    return ids;
}

std::string GetPropertiesText(const CExplorerElement& e) {
    if (!e.m_bLoaded) return {};
    int kind = 0;
    switch (GetFileCategory(e.m_strPath, &kind)) {
        case FILECAT_ICON:
            return FormatFormatCount(e.m_nImageCount);
        case FILECAT_CURSOR:
            // The category comes from the path but the kind from the name; a cursor that is
            // neither .cur nor .ani gets no text.
            if (GetFileKind(e.m_strName) == FILEKIND_CUR) return FormatFormatCount(e.m_nImageCount);
            if (GetFileKind(e.m_strName) == FILEKIND_ANI) return FormatFrameCount(e.m_nImageCount);
            return {};
        case FILECAT_IMAGE:
            // Tested before the dimensions are formatted, as a picture that failed to load has
            // none to show.
            if (e.m_bLoadError) return orv::LoadString(IDS_LOAD_ERROR);
            return orv::FormatText(orv::LoadString(IDS_IMAGE_PROPERTIES),
                                   {e.m_nSrcWidth, e.m_nSrcHeight, e.m_nSrcBitCount, GetColorDepthName(e.m_nSrcBitCount)});
        case FILECAT_CONTROL:
        case FILECAT_CURSOR_LIBRARY:
        case FILECAT_DLL:
        case FILECAT_EXE:
        case FILECAT_SCREEN_SAVER:
            return FormatIconCount(e.m_nImageCount);
        default:
            return {};
    }
}

std::string GetExplorerColumnText(const CExplorerElement& e, int column, const ExplorerListFlavour& f) {
    const bool file = !e.IsFolder() && !e.IsParentItem();
    if (f.librarian) {
        switch (column) {
            // A deleted item is listed under the name it had before deletion, not the one it has
            // in the trash.
            case 0: return f.trash ? e.m_strFormerName : e.m_strName;
            case 1: return file ? FormatFileSizeShort(e.m_dwSize) : std::string();
            case 2: return f.trash ? DeletionDate(e) : ElementDate(e);
            case 3:
                if (f.trash) return FromFolderText(e);
                return file ? GetPropertiesText(e) : std::string();
            default: return {};
        }
    }
    switch (column) {
        case 0: return e.m_strName;
        case 1: return file ? e.m_strExt : std::string();
        case 2: return file ? FormatFileSizeShort(e.m_dwSize) : std::string();
        case 3: return ElementDate(e);
        case 4: return file ? GetPropertiesText(e) : std::string();
        case 5:
            // Asked before IsFolder, so the parent item gets its own text even if it counts as a
            // folder too.
            if (e.IsParentItem()) return orv::LoadString(IDS_PARENT_FOLDER_TYPE);
            if (e.IsFolder()) return orv::LoadString(IDS_FOLDER);
            return e.m_strType;
        case 6: return (f.search && file) ? LocationText(e) : std::string();
        default: return {};
    }
}

int CompareExplorerElements(const CExplorerElement& a0, const CExplorerElement& b0, int column, bool descending,
                            const ExplorerListFlavour& f) {
    // These tests use the arguments as given, before any swap for descending order; that keeps the
    // parent item and the folders on top in both directions. The trash skips them and sorts its
    // items as one group.
    if (!f.trash) {
        if (a0.IsParentItem() != b0.IsParentItem()) return a0.IsParentItem() ? -1 : 1;
        if (a0.IsFolder() != b0.IsFolder()) return a0.IsFolder() ? -1 : 1;
        if (a0.IsFolder()) return CompareNoCase(a0.m_strName, b0.m_strName);
    }
    // Descending order swaps the operands instead of negating the result, so equal elements still
    // give 0. The two lambdas below capture the swapped references and must come after them.
    const CExplorerElement& a = descending ? b0 : a0;
    const CExplorerElement& b = descending ? a0 : b0;
    const auto size = [&] { return CompareNumbers(static_cast<int64_t>(a.m_dwSize), static_cast<int64_t>(b.m_dwSize)); };
    const auto date = [&] { return CompareNumbers(DosStamp(a.m_nDosDate, a.m_nDosTime), DosStamp(b.m_nDosDate, b.m_nDosTime)); };
    if (f.librarian) {
        switch (column) {
            case 0: return f.trash ? CompareNoCase(a.m_strFormerName, b.m_strFormerName) : CompareNoCase(a.m_strName, b.m_strName);
            case 1: return size();
            case 2:
                if (f.trash) return CompareNumbers(DosStamp(a.m_nDelDosDate, a.m_nDelDosTime), DosStamp(b.m_nDelDosDate, b.m_nDelDosTime));
                return date();
            // Outside the trash, the properties column sorts by file type, not by the text it
            // shows.
            case 3: return f.trash ? CompareNoCase(a.m_strFromFolder, b.m_strFromFolder) : CompareNoCase(a.m_strType, b.m_strType);
            case 4: return CompareNoCase(a.m_strExt, b.m_strExt);
            default: return 0;
        }
    }
    switch (column) {
        case 0: return CompareNoCase(a.m_strName, b.m_strName);
        case 1: return CompareNoCase(a.m_strExt, b.m_strExt);
        case 2: return size();
        case 3: return date();
        // Properties and type share one order, the type text.
        case 4:
        case 5: return CompareNoCase(a.m_strType, b.m_strType);
        case 6: return f.search ? CompareNoCase(LocationText(a), LocationText(b)) : 0;
        default: return 0;
    }
}

std::string GetTileStatusText(const CExplorerElement& e, const std::string& name) {
    if (!e.m_bLoaded) return {};
    const int k = GetFileKind(name);
    // The range test needs the program kinds from EXE to SCR to have consecutive values.
    const bool program = (k >= FILEKIND_EXE && k <= FILEKIND_SCR) || k == FILEKIND_CUL;
    // A program or cursor library whose error is not damage is reported as holding no cursor;
    // damage, and a failure of another kind of file, gives the general error text.
    if (e.m_bPreviewable && e.m_bLoadError)
        return orv::LoadString(program && e.m_bLoadError != CExplorerElement::kLoadDamaged ? IDS_NO_CURSOR : IDS_TILE_ERROR);
    if (e.m_nSrcWidth == 0) return {};
    // The order of the tests from here on decides the wording. A cursor or icon file with one
    // group at most counts its formats; with more groups it falls through to the cursor count
    // below.
    if (e.m_nGroupCount <= 1 && (k == FILEKIND_CUR || k == FILEKIND_ICO)) return FormatFormatCount(e.m_nImageCount);
    if (k == FILEKIND_ANI) return FormatFrameCount(e.m_nImageCount);
    if (k == FILEKIND_ICON_LIBRARY) return FormatIconCount(e.m_nImageCount > 1 ? e.m_nImageCount : 1);
    if (e.m_nGroupCount > 1 || program) return FormatCursorCount(e.m_nGroupCount == 1 ? 1 : e.m_nGroupCount);
    // What is left are plain pictures: several images count as frames, and a single one shows its
    // size and depth, such as "48x48x24".
    if (e.m_nImageCount > 1) return FormatFrameCount(e.m_nImageCount);
    return orv::FormatText("%dx%dx%d", {e.m_nSrcWidth, e.m_nSrcHeight, e.m_nSrcBitCount});
}

std::string SearchItemFolder(const std::string& path, const std::string& librarianRoot) {
    std::string folder, name;
    SplitPath(path, folder, name);
    std::string root = librarianRoot;
    // The added '/' keeps a sibling folder out: with "/lib" as root, "/lib/Animals/cat.cur" gives
    // "Animals", while a file in "/library" keeps its whole folder. A file directly in the root
    // also keeps it, because "/lib" is shorter than "/lib/".
    if (!root.empty() && root.back() != '/') root += '/';
    if (!root.empty() && folder.size() >= root.size() && CompareNoCase(folder.substr(0, root.size()), root) == 0)
        folder.erase(0, root.size());
    return folder;
}

std::string GetSearchInfoTip(const CExplorerElement& e, const std::string& librarianRoot) {
    if (!e.IsFile()) return GetExplorerInfoTip(e);
    const std::string folder = SearchItemFolder(e.m_strPath, librarianRoot);
    const std::string date = FormatDosDateTime(static_cast<uint16_t>(e.m_nDosDate), static_cast<uint16_t>(e.m_nDosTime));
    std::string tip = e.m_strName + " (" + folder + ")\n" + e.m_strType + "\n";
    // A width of 0 means that no picture was read, and the picture line is left out together with
    // its line break.
    if (e.m_nSrcWidth != 0) {
        switch (GetFileKind(e.m_strName)) {
            case FILEKIND_CUR:
            case FILEKIND_ICO: tip += FormatFormatCount(e.m_nImageCount); break;
            case FILEKIND_ANI: tip += FormatFrameCount(e.m_nImageCount); break;
            default:
                tip += std::to_string(e.m_nSrcWidth) + " x " + std::to_string(e.m_nSrcHeight) + " - " +
                       GetColorDepthName(e.m_nSrcBitCount);
                break;
        }
        tip += "\n";
    }
    tip += date + "\n" + FormatByteCount(e.m_dwSize);
    if (!e.m_strDescription.empty()) tip += "\n" + e.m_strDescription;
    return tip;
}

std::string GetExplorerInfoTip(const CExplorerElement& e) {
    if (e.IsParentItem()) return e.m_strName;
    const std::string date = FormatDosDateTime(static_cast<uint16_t>(e.m_nDosDate), static_cast<uint16_t>(e.m_nDosTime));
    if (e.IsFolder()) return e.m_strName + "\n" + date;
    const std::string head = e.m_strName + "\n" + e.m_strType + "\n";
    const std::string tail = "\n" + date + "\n" + FormatByteCount(e.m_dwSize);
    // Without a picture the third line is dropped. The tail begins with a line break and the head
    // already ends in one, so joining these two would leave an empty line.
    if (e.m_nSrcWidth == 0) return head + date + "\n" + FormatByteCount(e.m_dwSize);
    std::string third;
    switch (GetFileKind(e.m_strName)) {
        case FILEKIND_CUR:
        case FILEKIND_ICO: third = FormatFormatCount(e.m_nImageCount); break;
        case FILEKIND_ANI: third = FormatFrameCount(e.m_nImageCount); break;
        case FILEKIND_ICON_LIBRARY: third = FormatIconCount(e.m_nImageCount); break;
        case FILEKIND_CUL:
        case FILEKIND_EXE:
        case FILEKIND_DLL:
        case FILEKIND_OCX:
        case FILEKIND_DRV:
        case FILEKIND_CPL:
        case FILEKIND_SCR: third = FormatCursorCount(e.m_nImageCount); break;
        default:
            third = std::to_string(e.m_nSrcWidth) + " x " + std::to_string(e.m_nSrcHeight) + " - " + GetColorDepthName(e.m_nSrcBitCount);
            break;
    }
    return head + third + tail;
}
