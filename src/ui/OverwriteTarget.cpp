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

// Something at `path` that a written file could not replace: a folder, a pipe, a device.
bool IsThereButNotAFile(const QString& path) {
    struct stat st {};
    const QByteArray name = QByteArray::fromStdString(orv::ToStdString(path));
    return ::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace

COverwriteTarget::COverwriteTarget(QString path) : m_strPath(std::move(path)) {}

TargetAnswer COverwriteTarget::Settle(const OverwriteQuestion& ask) {
    m_seen = {};
    return Confirm(ask);
}

TargetAnswer COverwriteTarget::Agreed() {
    if (IsThereButNotAFile(m_strPath)) {
        RefuseTargetNotAFile(m_strPath);
        return TargetAnswer::stop;
    }
    m_seen = ReadDiskFileStamp(m_strPath);
    return TargetAnswer::write;
}

TargetAnswer COverwriteTarget::Confirm(const OverwriteQuestion& ask) {
    for (;;) {
        // Taken before the question: a change made while it is open is asked about once more.
        DiskFileStamp now = ReadDiskFileStamp(m_strPath);
        if (!IsChangedSince(m_seen, m_strPath)) return TargetAnswer::write;
        if (IsThereButNotAFile(m_strPath)) {
            RefuseTargetNotAFile(m_strPath);
            return TargetAnswer::stop;
        }
        const int answer = ask(m_strPath);
        if (answer == IDNO) return TargetAnswer::other;
        if (answer != IDYES) return TargetAnswer::stop;
        m_seen = std::move(now);
    }
}

void RefuseTargetNotAFile(const QString& path) {
    const std::string why = orv::UnreadableFileWords(orv::QStringToPath(path), std::numeric_limits<uint64_t>::max());
    // Said with its own cause, not that of an earlier failure.
    orv::ClearFileError();
    AppMessageBox(QStringLiteral("\"%1\" cannot be written: %2.").arg(path, orv::ToQString(why.empty() ? "it is not a file" : why)),
                  MB_ICONEXCLAMATION);
}
