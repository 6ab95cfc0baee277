#pragma once
// Taking paths apart and putting them together. Pure text functions: nothing here touches the
// file system except MakeFullPath (current directory). '/' is the only separator; paths are
// never re-cased; extensions are compared and returned in ASCII lower case.

#include <string>
#include <string_view>

// Splits at the last '/': folder gets the text before it (without the '/'), name the text after.
// Without a '/' the name is the whole path and `folder` is left as it was.
void SplitPath(std::string_view path, std::string& folder, std::string& name);

// The text after the last '/' (the whole path when there is none).
std::string GetFileNameFromPath(std::string_view path);

// The text before the last '/' (empty when there is none).
std::string GetFolderFromPath(std::string_view path);

// The extension of the file-name part, in lower case, without the dot; empty when the name has
// no dot. A dot in a folder name never counts ("dir.old/readme" has no extension).
std::string GetFileExtension(std::string_view path);

// The path without the dot and extension of its file-name part; unchanged when the name has no
// dot.
std::string GetPathWithoutExtension(std::string_view path);

// Same as GetPathWithoutExtension.
std::string StripExtension(std::string_view path);

// StripExtension, but only when the extension is one of the file-type table's.
std::string StripKnownExtension(std::string_view path);

// The default extension (with its dot) of the n-th type (from 1) of a filter text
// "description|pattern|description|pattern||": field 2n-1, first character dropped, cut at its
// first ';'. "Cursors|*.cur|" and 1 give ".cur".
std::string GetFilterDefaultExt(std::string_view filter, int n);

// Splits at the last '@'; without one both outputs are emptied.
void SplitAtSign(std::string_view text, std::string& before, std::string& after);

// "." and "..".
bool IsDotFolderName(std::string_view name);

// The root folder "/" (the only drive root there is here).
bool IsDriveRoot(std::string_view path);

// The text before the last '/'; "/" for a path directly under the root; empty when there is no
// '/' or the path is the root itself.
std::string GetParentFolder(std::string_view path);

// The last component: the text after the last '/' that is followed by a character (a final '/'
// is ignored); the whole text when there is none.
std::string_view GetLastPathComponent(std::string_view path);

// True when the text begins with the whole prefix.
bool StartsWithText(std::string_view text, std::string_view prefix);

// Replaces a relative path by the absolute path against the current directory (lexically, no
// links resolved). False, and the path left as it was, when that fails.
bool MakeFullPath(std::string& path);

// The path that lies relative to newFolder as `path` lies relative to oldFolder. Comparisons are
// character by character (a common part may end inside a folder name) and case-sensitive.
std::string RebasePath(std::string_view path, std::string_view oldFolder, std::string_view newFolder);

// Checks the form of an absolute path the user typed: false (path unchanged) unless it begins
// with '/' and has no empty component (no "//", no final '/'). The path is never re-cased.
bool NormalizePathCase(std::string& path);

