#pragma once
// The desktop's trash (the freedesktop.org layout: "files" and "info" folders in the home trash,
// or in a trash at the top of another volume), written here so that every name keeps its bytes
// and a name the trash cannot hold is refused instead of tried without end.

#include <string>

enum class TrashResult {
    Trashed,      // the entry is in the trash
    Gone,         // nothing of that name was there
    NameTooLong,  // the trash's information file would pass the longest name the volume takes
    NoTrash,      // no trash serves this volume, or it cannot be written (`error` tells why)
    IsTrash,      // the entry is a trash, one of its folders, lies in one or holds one
    Failed,       // the entry could not be moved (`error` tells why)
};

// Moves the file or folder (a link itself, never its target) into the trash of the volume that
// really holds it (links in the folders above it resolved), with its information file naming
// where it was and when it went. A trash that cannot be made where the desktop looks for it is
// reported, never replaced by another volume's; folders made for a trash that then fails are
// taken away again. Never replaces anything in the trash; never loops.
[[nodiscard]] TrashResult MoveToTrash(const std::string& path, int* error = nullptr);

// Whether the trash can hold an entry of this name at all (its information file adds
// ".trashinfo" to the name).
bool TrashCanHoldName(const std::string& name);
