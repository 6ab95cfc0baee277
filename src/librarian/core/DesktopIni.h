#pragma once
// A folder's icon record: "desktop.ini" inside the folder, section ".ShellClassInfo", keys
// "IconFile" and "IconIndex". Read and written with our own small INI code (keys and sections
// keep their spelling and every other line of the file stays as it was).

#include <string>
#include <string_view>

namespace orv::librarian {

// The icon file that stands for the theme's folder icon.
inline constexpr std::string_view kShellIconFile = "shell32.dll";

// Sections "[name]" and "key=value" lines; names compare ignoring ASCII case, as the format
// does. Other lines (comments, blank lines) are kept.
class CIniText {
public:
    explicit CIniText(std::string_view text = {});
    // The value (spaces around it trimmed), or `fallback` when the key is missing.
    std::string Get(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    // Sets or adds the value; the section is added at the end when missing. Line breaks in the
    // value are dropped, so one value stays one line.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key's lines from the section; the section goes too when nothing is left in it.
    void Remove(std::string_view section, std::string_view key);
    // Nothing but blank lines.
    bool IsBlank() const;
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// The integer at the start of a value (optional sign, decimal digits), 0 when there is none;
// clamped to the int range.
int IniInt(std::string_view value);

struct FolderIcon {
    std::string file;  // kShellIconFile: the theme's folder icon
    int index = 0;
};

// Without desktop.ini the theme's folder icon with index 3; with it, the stored file (the theme's
// when empty) and index (0 when missing).
FolderIcon GetFolderIcon(const std::string& folder);
// Writes the record. An empty file with a desktop.ini there removes the icon keys alone: the other
// keys and sections stay, and a desktop.ini left with nothing is deleted. Never changes the
// folder's permissions. A desktop.ini the user made read-only, or one another instance holds,
// is left as it is. Empty when written or deleted, else why not in words.
[[nodiscard]] std::string SetFolderIcon(const std::string& folder, std::string_view iconFile, int iconIndex);

}  // namespace orv::librarian
