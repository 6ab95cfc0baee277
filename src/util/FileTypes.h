#pragma once
// The file-type table: the extension of a file name decides its kind, and from the kind its
// category, type text and icon. The kind codes are shared by every subsystem (readers dispatch
// on them, templates and icons are chosen by them), so their values never change.

#include <string>
#include <string_view>

// File kinds. Codes 1, 37 to 39 and 41 to 99 are unused; 32 to 35 are reserved (no extension
// gives them, but tables keyed by kind carry entries for them).
enum FileKind : int {
    FILEKIND_NONE = 0,
    FILEKIND_ANI = 2,
    FILEKIND_BMP = 3,
    FILEKIND_CUR = 4,
    FILEKIND_FLC = 5,
    FILEKIND_FLI = 6,
    FILEKIND_GIF = 7,
    FILEKIND_ICO = 8,
    FILEKIND_IFF = 9,
    FILEKIND_JPEG = 10,
    FILEKIND_LBM = 11,
    FILEKIND_PCD = 12,
    FILEKIND_PCX = 13,
    FILEKIND_PICT = 14,
    FILEKIND_PNG = 15,
    FILEKIND_TGA = 16,
    FILEKIND_TIFF = 17,
    FILEKIND_WMF = 18,
    FILEKIND_PSD = 19,
    FILEKIND_FPX = 20,
    FILEKIND_QTI = 21,
    FILEKIND_ICON_LIBRARY = 22,
    FILEKIND_CUL = 23,
    FILEKIND_HTML = 24,
    FILEKIND_ASP = 25,
    FILEKIND_EXE = 26,
    FILEKIND_DLL = 27,
    FILEKIND_OCX = 28,
    FILEKIND_DRV = 29,
    FILEKIND_CPL = 30,
    FILEKIND_SCR = 31,
    FILEKIND_MAC_ICON = 32,
    FILEKIND_MAC_ICON_2 = 33,
    FILEKIND_ICONTAINER = 34,
    FILEKIND_MAC_ICON_3 = 35,
    FILEKIND_JP2 = 36,
    FILEKIND_VIO = 40,
    FILEKIND_DELETED_ITEM = 100,
    FILEKIND_OVP = 101,
};

// Coarse classes of file kinds.
enum FileCategory : int {
    FILECAT_OTHER = 0,
    FILECAT_ICON = 2,
    FILECAT_CURSOR = 3,
    FILECAT_IMAGE = 4,
    FILECAT_CONTROL = 5,  // controls, drivers, control panel extensions
    FILECAT_CURSOR_LIBRARY = 6,
    FILECAT_DLL = 7,
    FILECAT_EXE = 8,
    FILECAT_WEB_PAGE = 9,
    FILECAT_SCREEN_SAVER = 10,
    FILECAT_ICON_LIBRARY = 11,
};

// The kind of a path, from the extension of its file-name part (after the last '/'); compared
// without regard to case. No extension, an unlisted one or an empty path give FILEKIND_NONE.
// A name whose only dot is its first character has an extension (".bmp" is a bitmap).
int GetFileKind(std::string_view path);

// The category of the path's kind; stores the kind too when `kind` is not null.
int GetFileCategory(std::string_view path, int* kind = nullptr);

// Category of a kind code (0 for unlisted codes).
int GetFileKindCategory(int kind);

bool IsIconFile(std::string_view path);               // icon files and icon libraries
bool IsResourceContainerFile(std::string_view path);  // files the program reads cursors from
bool IsProgramFile(std::string_view path);            // executable modules
bool IsImageFile(std::string_view path);
// Pictures only QuickTime reads (PICT, FlashPix, QuickTime images).
bool IsQuickTimeOnlyKind(int kind);

// The type text shown for the path (string table, so a language pack may translate it).
std::string GetFileTypeText(std::string_view path);

// Icon resource id (100 to 115) that stands for the path's kind; image lists of these icons use
// the id less 100 as index.
int GetFileKindIconId(std::string_view path);

// True when the text begins with "http://", "ftp://", "ftp." or "www." (any case).
bool IsUrlText(std::string_view text);
