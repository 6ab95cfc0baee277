/*
 * Takes path and filter strings apart by searching for separators and copying the parts. NameStart
 * and ExtensionDot locate the file name and its dot for the functions dealing with names and
 * extensions, so these agree on what an extension is. Nothing is remembered between calls.
 * GetLastPathComponent returns a view into the caller's text, which must outlive it; the other
 * text results are strings of their own.
 */
#include "util/PathUtils.h"

#include "util/TextFields.h"

#include "util/FileTypes.h"

#include <climits>
#include <filesystem>
#include <system_error>

namespace {

// The offset where the file-name part of the path begins.
size_t NameStart(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// Offset of the dot that starts the extension of the file-name part, or npos.
size_t ExtensionDot(std::string_view path) {
    const size_t dot = path.rfind('.');
    // In "dir.old/readme" the last dot is at 3 but the name starts at 8, so the dot belongs to the
    // folder. A dot that begins the name does count: ".profile" has the extension "profile".
    return (dot == std::string_view::npos || dot < NameStart(path)) ? std::string_view::npos : dot;
}

}  // namespace

void SplitPath(std::string_view path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        name.assign(path);
        return;
    }
    // `folder` is overwritten before `name` is read from `path`, so `path` must not be a view of
    // the string passed as `folder`.
    folder.assign(path.substr(0, slash));
    name.assign(path.substr(slash + 1));
}

std::string GetFileNameFromPath(std::string_view path) {
    return std::string(path.substr(NameStart(path)));
}

std::string GetFolderFromPath(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string GetFileExtension(std::string_view path) {
    const size_t dot = ExtensionDot(path);
    if (dot == std::string_view::npos)
        return {};
    std::string ext(path.substr(dot + 1));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

std::string GetPathWithoutExtension(std::string_view path) {
    // ExtensionDot's npos works directly as the length here: substr then returns the whole path.
    return std::string(path.substr(0, ExtensionDot(path)));
}

std::string StripExtension(std::string_view path) {
    return GetPathWithoutExtension(path);
}

std::string StripKnownExtension(std::string_view path) {
    return GetFileKind(path) != FILEKIND_NONE ? StripExtension(path) : std::string(path);
}

std::string GetFilterDefaultExt(std::string_view filter, int n) {
    if (n < 1)
        return {};
    // Descriptions have the even field numbers and patterns the odd ones, so type 2 reads field 3.
    // A pattern "*.cur;*.ani" gives ".cur".
    const std::string field = GetTextField(filter, 2 * n - 1, '|');
    if (field.empty())
        return {};
    std::string_view pattern(field);
    pattern.remove_prefix(1);
    return std::string(pattern.substr(0, pattern.find(';')));
}

void SplitAtSign(std::string_view text, std::string& before, std::string& after) {
    const size_t at = text.rfind('@');
    if (at == std::string_view::npos) {
        before.clear();
        after.clear();
        return;
    }
    before.assign(text.substr(0, at));
    after.assign(text.substr(at + 1));
}

bool IsDotFolderName(std::string_view name) {
    return name == "." || name == "..";
}

bool IsDriveRoot(std::string_view path) {
    return path == "/";
}

std::string GetParentFolder(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || path == "/")
        return {};
    // A path directly under the root has an empty text before its slash, which GetFolderFromPath
    // returns as it is; here the root must be named.
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

std::string_view GetLastPathComponent(std::string_view path) {
    size_t start = 0;
    // The last character is never tested, so a final '/' starts no new component but stays in the
    // result: "/a/b/" gives "b/". Writing the bound as i + 1 also avoids underflow for an empty
    // text.
    for (size_t i = 0; i + 1 < path.size(); ++i)
        if (path[i] == '/')
            start = i + 1;
    return path.substr(start);
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
    // substr stops at the end of the text, so a text shorter than the prefix compares unequal. An
    // empty prefix matches everything.
    return text.substr(0, prefix.size()) == prefix;
}

bool MakeFullPath(std::string& path) {
    if (path.empty())
        return false;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec)
        return false;
    path = full.lexically_normal().string();
    return true;
}

std::string RebasePath(std::string_view path, std::string_view oldFolder, std::string_view newFolder) {
    if (path.empty() || oldFolder.empty() || newFolder.empty() || oldFolder == newFolder)
        return std::string(path);
    std::string oldDir(oldFolder);
    std::string newDir(newFolder);
    // Both folders get a final '/', so the counting of levels below works the same whether or not
    // the caller supplied one.
    if (oldDir.back() != '/')
        oldDir += '/';
    if (newDir.back() != '/')
        newDir += '/';
    size_t common = 0;
    while (common < path.size() && common < oldDir.size() && path[common] == oldDir[common])
        ++common;
    // Sharing no more than the root means the path does not lie below the old folder.
    if (common < 2)
        return std::string(path);
    const std::string_view rest = path.substr(common);
    // Each '/' left in the old folder after the common part is one level to climb. For
    // "/a/img/c.cur" with old folder "/a/proj" and new folder "/x/y", the common part is "/a/",
    // `up` is 1, and "/x/y" shortened by one level gives "/x/img/c.cur".
    size_t up = 0;
    for (size_t i = common; i < oldDir.size(); ++i)
        if (oldDir[i] == '/')
            ++up;
    if (up == 0)
        return newDir + std::string(rest);
    // The final '/' must go first, or the first round would remove only that slash and not a
    // folder.
    newDir.pop_back();
    for (size_t i = 0; i < up; ++i) {
        const size_t slash = newDir.rfind('/');
        // The new folder has fewer levels than must be climbed, so no matching place exists and
        // the path is returned unchanged.
        if (slash == std::string::npos)
            return std::string(path);
        newDir.resize(slash);
    }
    return newDir + "/" + std::string(rest);
}

bool NormalizePathCase(std::string& path) {
    if (path.empty() || path[0] != '/')
        return false;
    // Every component after the root must be present: "/", "/a/" and "/a//b" are refused.
    size_t start = 1;
    while (true) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        // An empty component shows as a search that ends where it began. In "/a//b" the second
        // round starts at 3 and finds the slash at 3; in "/a/" it starts at the end of the text.
        if (end == start)
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

