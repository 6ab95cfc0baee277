#include "ui/OverwriteTarget.h"

#include <sys/stat.h>

#include <limits>
#include <utility>

#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/RegularFile.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

// Something at `path` that is not of the target's kind: for a file a folder, a pipe, a device;
// for a folder anything else.
bool IsThereButNotItsKind(const QString& path, bool folder) {
    struct stat st {};
    const QByteArray name = QByteArray::fromStdString(orv::ToStdString(path));
    return ::stat(name.constData(), &st) == 0 && !(folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
}

void RefuseNotItsKind(const QString& path, bool folder) {
    if (folder)
        AppMessageBox(QStringLiteral("\"%1\" is no longer a folder: it was not replaced.").arg(path), MB_ICONEXCLAMATION);
    else
        RefuseTargetNotAFile(path);
}

// The entry's mode, -1 when nothing is there.
int ModeOf(const QString& path) {
    struct stat st {};
    const QByteArray name = QByteArray::fromStdString(orv::ToStdString(path));
    return ::stat(name.constData(), &st) == 0 ? static_cast<int>(st.st_mode) : -1;
}

// By the mode bits, not by access(): a privileged user may write anything, yet a file made
// read-only says that it is not to be written over.
bool IsReadOnlyMode(int mode) { return mode >= 0 && (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

void RefuseMadeReadOnly(const QString& path) {
    AppMessageBox(QStringLiteral("\"%1\" was made read-only meanwhile: it was not written over.").arg(path),
                  MB_ICONEXCLAMATION);
}

QString g_strAsking;

}  // namespace

COverwriteTarget::COverwriteTarget(QString path, bool folder) : m_strPath(std::move(path)), m_bFolder(folder) {}

TargetAnswer COverwriteTarget::Settle(const OverwriteQuestion& ask) {
    m_seen = {};
    m_nSeenMode = -1;
    return Confirm(ask);
}

TargetAnswer COverwriteTarget::Agreed() {
    if (IsThereButNotItsKind(m_strPath, m_bFolder)) {
        RefuseNotItsKind(m_strPath, m_bFolder);
        return TargetAnswer::stop;
    }
    m_seen = ReadDiskFileStamp(m_strPath);
    m_nSeenMode = ModeOf(m_strPath);
    return TargetAnswer::write;
}

TargetAnswer COverwriteTarget::Confirm(const OverwriteQuestion& ask) {
    for (;;) {
        // Taken before the question: a change made while it is open is asked about once more.
        DiskFileStamp now = ReadDiskFileStamp(m_strPath);
        const int mode = ModeOf(m_strPath);
        const bool modeChanged = m_seen.exists && mode >= 0 && mode != m_nSeenMode;
        if (!modeChanged && !IsChangedSince(m_seen, m_strPath)) return TargetAnswer::write;
        if (IsThereButNotItsKind(m_strPath, m_bFolder)) {
            RefuseNotItsKind(m_strPath, m_bFolder);
            return TargetAnswer::stop;
        }
        if (m_seen.exists && IsReadOnlyMode(mode) && !IsReadOnlyMode(m_nSeenMode)) {
            RefuseMadeReadOnly(m_strPath);
            return TargetAnswer::stop;
        }
        const QString outer = std::exchange(g_strAsking, m_strPath);
        const int answer = ask(m_strPath);
        g_strAsking = outer;
        if (answer == IDNO) return TargetAnswer::other;
        if (answer != IDYES) return TargetAnswer::stop;
        m_seen = std::move(now);
        m_nSeenMode = mode;
    }
}

QString COverwriteTarget::Asking() { return g_strAsking; }

bool ChooseOverwriteTarget(COverwriteTarget& target, QString& name, const std::function<bool(QString&)>& choose,
                           const OverwriteQuestion& ask) {
    for (;;) {
        if (!choose(name)) return false;
        target = COverwriteTarget(name);
        const TargetAnswer answer = target.Settle(ask);
        if (answer == TargetAnswer::write) return true;
        if (answer == TargetAnswer::stop) return false;
    }
}

void RefuseTargetNotAFile(const QString& path) {
    const std::string why = orv::UnreadableFileWords(orv::QStringToPath(path), std::numeric_limits<uint64_t>::max());
    // Said with its own cause, not that of an earlier failure.
    orv::ClearFileError();
    AppMessageBox(QStringLiteral("\"%1\" cannot be written: %2.").arg(path, orv::ToQString(why.empty() ? "it is not a file" : why)),
                  MB_ICONEXCLAMATION);
}
