/*
 * Passes targets to the desktop's opener and starts programs, reporting failure as a cause in
 * words and success as an empty string. In OpenOnDesktop every outcome, early failures included,
 * goes through one shared answer that is queued to the context object rather than called directly.
 * StartOnDesktop simply returns its result.
 */
#include "platform/DesktopOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace {

// The system's words of a failed start, without the name of the call that failed.
QString StartCause(const QProcess& process) {
    // Keeps what follows the last colon and space: "execve: Permission denied" becomes "Permission
    // denied". A text without them is returned whole.
    const QString text = process.errorString();
    const qsizetype colon = text.lastIndexOf(QStringLiteral(": "));
    return colon < 0 ? text : text.mid(colon + 2);
}

}  // namespace

QString NoDesktopProgramCause() { return QStringLiteral("no program of this desktop opened it"); }

void OpenOnDesktop(const QUrl& target, QObject* context, DesktopOpenFailed failed, std::function<void()> opened) {
    QPointer<QObject> receiver(context);
    // Answers on the context's thread, once; nothing when the context went meanwhile.
    auto answer = std::make_shared<std::function<void(const QString&)>>(
        [receiver, failed = std::move(failed), opened = std::move(opened)](const QString& cause) {
            if (!receiver) return;
            QMetaObject::invokeMethod(
                receiver.data(),
                [receiver, failed, opened, cause] {
                    // Tested again because the context may go while the call waits in the event
                    // queue.
                    if (!receiver) return;
                    if (!cause.isEmpty()) {
                        // Calling an empty std::function throws, so both callbacks are tested
                        // first.
                        if (failed) failed(cause);
                    } else if (opened) {
                        opened();
                    }
                },
                Qt::QueuedConnection);
        });
    // Checked first so that a missing file gets its own cause instead of the general one.
    if (target.isLocalFile() && !QFileInfo::exists(target.toLocalFile())) return (*answer)(QStringLiteral("it is missing"));
    if (!target.isValid() || target.isEmpty()) return (*answer)(NoDesktopProgramCause());
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return (*answer)(QDesktopServices::openUrl(target) ? QString() : NoDesktopProgramCause());
    // The opener lives with the application, not with the window that asked: a window closed
    // meanwhile neither kills it nor hears its answer.
    auto* process = new QProcess(QCoreApplication::instance());
    // Nobody reads or feeds these streams; the null device keeps the opener's output from piling
    // up in QProcess.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        (*answer)(status == QProcess::NormalExit && code == 0 ? QString() : NoDesktopProgramCause());
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        // Other errors, such as a crash, are followed by finished, which answers for them. A
        // failed start never reaches finished, so just one of the two handlers answers.
        if (error != QProcess::FailedToStart) return;
        process->deleteLater();
        (*answer)(NoDesktopProgramCause());
    });
    // A local path goes over as it is and other addresses percent-encoded. No shell is involved,
    // so a path with spaces stays one argument.
    process->start(opener, {target.isLocalFile() ? target.toLocalFile() : target.toString(QUrl::FullyEncoded)});
}

QString StartOnDesktop(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    // Detached, the program keeps running after this local QProcess is destroyed.
    if (process.startDetached()) return {};
    return StartCause(process);
}
