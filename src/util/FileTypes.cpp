/*
 * Classifies a path by its name alone, without opening the file. GetFileKind matches the extension
 * against kExtensions and gives a kind code, and InfoOfKind turns that code into a row of kKinds
 * holding the category, text id and icon id. The path predicates go through GetFileCategory, while
 * the type text and icon lookups read the row directly. Both tables are constant and nothing is
 * stored between calls, so the functions may be called in any order.
 */
#include "util/FileTypes.h"

#include "platform/core/StringTable.h"

#include <array>
#include <cstdint>

namespace {

// One extension, written without its dot. Several entries may share a kind, as JPG, JPE and JPEG
// do.
struct ExtensionKind {
    std::string_view ext;
    int kind;
};

// Looked up in this order; the first whole-extension match wins.
constexpr std::array kExtensions = {
    ExtensionKind{"DEL", FILEKIND_DELETED_ITEM}, ExtensionKind{"BMP", FILEKIND_BMP},
    ExtensionKind{"ICO", FILEKIND_ICO},          ExtensionKind{"CUR", FILEKIND_CUR},
    ExtensionKind{"ANI", FILEKIND_ANI},          ExtensionKind{"CUL", FILEKIND_CUL},
    ExtensionKind{"FLI", FILEKIND_FLI},          ExtensionKind{"FLC", FILEKIND_FLC},
    ExtensionKind{"JPG", FILEKIND_JPEG},         ExtensionKind{"JPE", FILEKIND_JPEG},
    ExtensionKind{"JPEG", FILEKIND_JPEG},        ExtensionKind{"JP2", FILEKIND_JP2},
    ExtensionKind{"J2K", FILEKIND_JP2},          ExtensionKind{"J2C", FILEKIND_JP2},
    ExtensionKind{"JPC", FILEKIND_JP2},          ExtensionKind{"JPX", FILEKIND_JP2},
    ExtensionKind{"NIL", FILEKIND_ICON_LIBRARY}, ExtensionKind{"IL", FILEKIND_ICON_LIBRARY},
    ExtensionKind{"ICL", FILEKIND_ICON_LIBRARY}, ExtensionKind{"DLL", FILEKIND_DLL},
    ExtensionKind{"EXE", FILEKIND_EXE},          ExtensionKind{"SCR", FILEKIND_SCR},
    ExtensionKind{"OCX", FILEKIND_OCX},          ExtensionKind{"DRV", FILEKIND_DRV},
    ExtensionKind{"CPL", FILEKIND_CPL},          ExtensionKind{"DIB", FILEKIND_BMP},
    ExtensionKind{"RLE", FILEKIND_BMP},          ExtensionKind{"HTM", FILEKIND_HTML},
    ExtensionKind{"HTML", FILEKIND_HTML},        ExtensionKind{"HTX", FILEKIND_HTML},
    ExtensionKind{"ASP", FILEKIND_ASP},          ExtensionKind{"ALX", FILEKIND_HTML},
    ExtensionKind{"STM", FILEKIND_HTML},         ExtensionKind{"SHTML", FILEKIND_HTML},
    ExtensionKind{"SHTM", FILEKIND_HTML},        ExtensionKind{"DHTML", FILEKIND_HTML},
    ExtensionKind{"GIF", FILEKIND_GIF},          ExtensionKind{"PICT", FILEKIND_PICT},
    ExtensionKind{"FPX", FILEKIND_FPX},          ExtensionKind{"FPIX", FILEKIND_FPX},
    ExtensionKind{"PIC", FILEKIND_PICT},         ExtensionKind{"QTI", FILEKIND_QTI},
    ExtensionKind{"QTIF", FILEKIND_QTI},         ExtensionKind{"PSD", FILEKIND_PSD},
    ExtensionKind{"VIO", FILEKIND_VIO},          ExtensionKind{"PCT", FILEKIND_PICT},
    ExtensionKind{"PCD", FILEKIND_PCD},          ExtensionKind{"WMF", FILEKIND_WMF},
    ExtensionKind{"PNG", FILEKIND_PNG},          ExtensionKind{"PCX", FILEKIND_PCX},
    ExtensionKind{"TGA", FILEKIND_TGA},          ExtensionKind{"TIF", FILEKIND_TIFF},
    ExtensionKind{"TIFF", FILEKIND_TIFF},        ExtensionKind{"LBM", FILEKIND_LBM},
    ExtensionKind{"IFF", FILEKIND_IFF},          ExtensionKind{"OVP", FILEKIND_OVP},
};

// What is known of one kind. A new kind needs a row here as well as its extension entries, or it
// is treated as FILEKIND_NONE.
struct KindInfo {
    int kind;
    int category;
    uint32_t textId;
    int iconId;
};

constexpr uint32_t kUndefinedTextId = 55487;  // "<undefined>"

// The FILEKIND_NONE row must stay first, since InfoOfKind falls back to index 0. Rows are found by
// their kind field and not by position: FILEKIND_BMP is 3 but sits at index 2.
constexpr std::array kKinds = {
    KindInfo{FILEKIND_NONE, FILECAT_OTHER, kUndefinedTextId, 100},
    KindInfo{FILEKIND_ANI, FILECAT_CURSOR, 55696, 103},
    KindInfo{FILEKIND_BMP, FILECAT_IMAGE, 55701, 110},
    KindInfo{FILEKIND_CUR, FILECAT_CURSOR, 55703, 102},
    KindInfo{FILEKIND_FLC, FILECAT_IMAGE, 55707, 110},
    KindInfo{FILEKIND_FLI, FILECAT_IMAGE, 55708, 110},
    KindInfo{FILEKIND_GIF, FILECAT_IMAGE, 55710, 110},
    KindInfo{FILEKIND_ICO, FILECAT_ICON, 55714, 101},
    KindInfo{FILEKIND_IFF, FILECAT_IMAGE, 55715, 110},
    KindInfo{FILEKIND_JPEG, FILECAT_IMAGE, 55716, 110},
    KindInfo{FILEKIND_LBM, FILECAT_IMAGE, 55717, 110},
    KindInfo{FILEKIND_PCD, FILECAT_IMAGE, 55724, 110},
    KindInfo{FILEKIND_PCX, FILECAT_IMAGE, 55725, 110},
    KindInfo{FILEKIND_PICT, FILECAT_IMAGE, 55726, 110},
    KindInfo{FILEKIND_PNG, FILECAT_IMAGE, 55727, 110},
    KindInfo{FILEKIND_TGA, FILECAT_IMAGE, 55741, 110},
    KindInfo{FILEKIND_TIFF, FILECAT_IMAGE, 55742, 110},
    KindInfo{FILEKIND_WMF, FILECAT_IMAGE, 55745, 110},
    KindInfo{FILEKIND_PSD, FILECAT_IMAGE, 55728, 110},
    KindInfo{FILEKIND_FPX, FILECAT_IMAGE, 55709, 110},
    KindInfo{FILEKIND_QTI, FILECAT_IMAGE, 55729, 110},
    KindInfo{FILEKIND_ICON_LIBRARY, FILECAT_ICON_LIBRARY, 55712, 100},
    KindInfo{FILEKIND_CUL, FILECAT_CURSOR_LIBRARY, 55694, 104},
    KindInfo{FILEKIND_HTML, FILECAT_WEB_PAGE, 55711, 113},
    KindInfo{FILEKIND_ASP, FILECAT_WEB_PAGE, 55698, 113},
    KindInfo{FILEKIND_EXE, FILECAT_EXE, 55706, 106},
    KindInfo{FILEKIND_DLL, FILECAT_DLL, 55704, 107},
    KindInfo{FILEKIND_OCX, FILECAT_CONTROL, 55723, 108},
    KindInfo{FILEKIND_DRV, FILECAT_CONTROL, 55705, 108},
    KindInfo{FILEKIND_CPL, FILECAT_CONTROL, 55702, 108},
    KindInfo{FILEKIND_SCR, FILECAT_SCREEN_SAVER, 55736, 109},
    KindInfo{FILEKIND_MAC_ICON, FILECAT_OTHER, 55713, 100},
    KindInfo{FILEKIND_MAC_ICON_2, FILECAT_OTHER, 55713, 100},
    KindInfo{FILEKIND_ICONTAINER, FILECAT_ICON_LIBRARY, 55760, 100},
    KindInfo{FILEKIND_MAC_ICON_3, FILECAT_OTHER, 55713, 100},
    KindInfo{FILEKIND_JP2, FILECAT_IMAGE, 55771, 110},
    KindInfo{FILEKIND_VIO, FILECAT_IMAGE, 55772, 115},
    KindInfo{FILEKIND_DELETED_ITEM, FILECAT_OTHER, kUndefinedTextId, 100},
    KindInfo{FILEKIND_OVP, FILECAT_OTHER, kUndefinedTextId, 100},
};

// Accepts any integer: an unlisted code such as 50 gets the first row, thus FILECAT_OTHER, the
// undefined text and icon 100. The reference points into the constant table and stays valid.
const KindInfo& InfoOfKind(int kind) {
    for (const KindInfo& info : kKinds)
        if (info.kind == kind)
            return info;
    return kKinds[0];
}

// Folds ASCII letters only, whatever the locale, so the bytes of a multi-byte UTF-8 character pass
// unchanged.
char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    // Rules out partial matches, so "JPE" does not match "JPEG", and keeps b[i] in range in the
    // loop below.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

int GetFileKind(std::string_view path) {
    // The folder part is cut off first, so that a dot in it is not taken for an extension:
    // "/a.bmp/readme" gives FILEKIND_NONE.
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The last dot counts: "a.bmp.gif" is a GIF.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return FILEKIND_NONE;
    // Empty for a name that ends in a dot; no table entry is empty, so the result is then
    // FILEKIND_NONE.
    const std::string_view ext = name.substr(dot + 1);
    // For "/pics/Cat.jpeg" the entries JPG and JPE fail on length and JPEG matches, giving kind
    // 10.
    for (const ExtensionKind& entry : kExtensions)
        if (EqualNoCase(ext, entry.ext))
            return entry.kind;
    return FILEKIND_NONE;
}

int GetFileKindCategory(int kind) {
    return InfoOfKind(kind).category;
}

int GetFileCategory(std::string_view path, int* kind) {
    const int k = GetFileKind(path);
    // Stored even when it is FILEKIND_NONE, which lets a caller tell an unknown extension from the
    // listed kinds that are FILECAT_OTHER too.
    if (kind != nullptr)
        *kind = k;
    return GetFileKindCategory(k);
}

// Cursor files and cursor libraries are not included; IsResourceContainerFile accepts those.
bool IsIconFile(std::string_view path) {
    const int cat = GetFileCategory(path);
    return cat == FILECAT_ICON || cat == FILECAT_ICON_LIBRARY;
}

// Accepts the four categories of IsProgramFile plus the two cursor ones, so a category added there
// probably belongs here too.
bool IsResourceContainerFile(std::string_view path) {
    switch (GetFileCategory(path)) {
    case FILECAT_CURSOR:
    case FILECAT_CONTROL:
    case FILECAT_CURSOR_LIBRARY:
    case FILECAT_DLL:
    case FILECAT_EXE:
    case FILECAT_SCREEN_SAVER:
        return true;
    default:
        return false;
    }
}

bool IsProgramFile(std::string_view path) {
    switch (GetFileCategory(path)) {
    // Covers OCX, DRV and CPL, which share this category.
    case FILECAT_CONTROL:
    case FILECAT_DLL:
    case FILECAT_EXE:
    case FILECAT_SCREEN_SAVER:
        return true;
    default:
        return false;
    }
}

// Icons and cursors have categories of their own and give false here.
bool IsImageFile(std::string_view path) {
    return GetFileCategory(path) == FILECAT_IMAGE;
}

// Takes a kind code, not a path. These three kinds are also FILECAT_IMAGE, so IsImageFile alone
// does not set them apart.
bool IsQuickTimeOnlyKind(int kind) {
    return kind == FILEKIND_PICT || kind == FILEKIND_FPX || kind == FILEKIND_QTI;
}

std::string GetFileTypeText(std::string_view path) {
    return orv::LoadString(InfoOfKind(GetFileKind(path)).textId);
}

// A ".png" path gives 110, which is index 10 in an image list; an unknown extension gives 100,
// index 0.
int GetFileKindIconId(std::string_view path) {
    return InfoOfKind(GetFileKind(path)).iconId;
}

bool IsUrlText(std::string_view text) {
    return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "ftp://") ||
           StartsWithNoCase(text, "ftp.") || StartsWithNoCase(text, "www.");
}
