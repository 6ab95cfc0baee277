#pragma once
// The file a command is about to write, checked when it is chosen and again right before the
// write: the options windows and questions between the two may stay open for long, and another
// program may put a file (or a folder) at the name, change the one the user agreed to replace,
// or make it read-only. Every question that guards a write over a name goes through here.

#include <QString>

#include <functional>

#include "platform/Document.h"

// Asks whether the file at `path` may be written over: IDYES, IDNO (choose another name), any
// other answer stops.
using OverwriteQuestion = std::function<int(const QString& path)>;

enum class TargetAnswer { write, other, stop };

class COverwriteTarget {
public:
    // `folder`: the target is a folder that is to be replaced by another (a file there is refused).
    explicit COverwriteTarget(QString path = {}, bool folder = false);
    const QString& Path() const { return m_strPath; }
    // When the name is chosen: nothing there, or a file the user agrees to replace, is written;
    // No asks for another name; something that is not a file is refused in words and stops.
    TargetAnswer Settle(const OverwriteQuestion& ask);
    // The name was settled by a question of its own (a save dialog's): what is there now is what
    // the user agreed to, unless it is not a file, which is refused in words (stop).
    TargetAnswer Agreed();
    // Right before the write (and after each answer): what is there now is what the user saw or
    // was asked about, else it is asked about again; a file made read-only meanwhile, or a folder,
    // is refused in words (stop). A file removed meanwhile is simply written: nothing is lost.
    TargetAnswer Confirm(const OverwriteQuestion& ask);
    // The path whose question is open now (empty when none): lets a caller, and the tests, tell a
    // question asked here from one asked past the checks.
    static QString Asking();

private:
    QString m_strPath;
    bool m_bFolder = false;
    // The target as it was when found free or when the user said Yes.
    DiskFileStamp m_seen;
    int m_nSeenMode = -1;
};

// Shows `choose` (a save dialog: false is Cancel) until it gives a name that is free or one the
// user agrees to replace (No shows it again); `target` then keeps what the question showed.
bool ChooseOverwriteTarget(COverwriteTarget& target, QString& name, const std::function<bool(QString& name)>& choose,
                           const OverwriteQuestion& ask);

// Tells that `path` is a folder (or another thing that is not a file), which a file written
// there would have to replace.
void RefuseTargetNotAFile(const QString& path);
