/*
 * Collects recipients, copies and attachments, then starts an external mail program with them as
 * separate arguments and reports the outcome later. The Add methods refuse bad input and leave a
 * code that TakeLastError hands out once. Send builds its arguments through SendArguments, empties
 * the lists and ties the program's end, a time limit and a failed start to one reporting function.
 */
#include "network/MailMessage.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <memory>
#include <QStandardPaths>

#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

QString FindMailProgram() { return QStandardPaths::findExecutable(QStringLiteral("xdg-email")); }

// An address the mail program takes as an address and nothing else.
bool IsSafeMailAddress(const QString& a) {
    if (a.trimmed().isEmpty() || a.startsWith(QLatin1Char('-'))) return false;
    for (const QChar c : a)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

}  // namespace

CMailMessage::CMailMessage(const QString& program) : m_strProgram(program.isEmpty() ? FindMailProgram() : program) {
    if (m_strProgram.isEmpty() || !QFileInfo(m_strProgram).isExecutable()) {
        // An empty name is the mark Send tests, so an unusable path is dropped here.
        m_strProgram.clear();
        m_nLastError = kMailNoProgram;
        AppMessageBoxId(61840, MB_OK | MB_ICONHAND);
    }
}

bool CMailMessage::IsMapiAvailable() {
    static const bool available = !FindMailProgram().isEmpty();
    return available;
}

int CMailMessage::TakeLastError() {
    const int e = m_nLastError;
    m_nLastError = kMailNoError;
    return e;
}

bool CMailMessage::AddTo(const QString& address) {
    if (!IsSafeMailAddress(address)) {
        m_nLastError = kMailBadTo;
        return false;
    }
    m_to << address.trimmed();
    return true;
}

bool CMailMessage::AddCc(const QString& address) {
    if (!IsSafeMailAddress(address)) {
        m_nLastError = kMailBadCc;
        return false;
    }
    m_cc << address.trimmed();
    return true;
}

bool CMailMessage::AddAttachment(const QString& path, const QString&) {
    // The mail program names an attachment after its file; a shown name has no place here.
    if (path.isEmpty()) {
        m_nLastError = kMailBadAttachment;
        return false;
    }
    // An absolute path does not depend on the working directory and starts with a slash, so it
    // cannot read as an option.
    m_attachments << QFileInfo(path).absoluteFilePath();
    return true;
}

QStringList CMailMessage::SendArguments() const {
    QStringList args;
    args << QStringLiteral("--utf8");
    for (const QString& cc : m_cc) args << QStringLiteral("--cc") << cc;
    if (!m_strSubject.isEmpty()) args << QStringLiteral("--subject") << m_strSubject;
    if (!m_strText.isEmpty()) args << QStringLiteral("--body") << m_strText;
    for (const QString& a : m_attachments) args << QStringLiteral("--attach") << a;
    args << m_to;
    return args;
}

bool CMailMessage::Send(uint32_t, std::function<void(bool ok)> done) {
    // The mail program may take its time (it opens its own window): the hand-over runs on its
    // own and its outcome is told when it ends.
    auto* process = new QProcess(qApp);
    // The process belongs to the application and the handlers below capture nothing of this
    // object, so the message may be destroyed once Send returns.
    process->setProgram(m_strProgram);
    // Must run before the lists are cleared; subject and text stay set for the next message.
    process->setArguments(SendArguments());
    process->setStandardInputFile(QProcess::nullDevice());
    // One message, one send.
    m_to.clear();
    m_cc.clear();
    m_attachments.clear();
    auto report = std::make_shared<std::function<void(bool)>>(std::move(done));
    const auto end = [process, report](bool ok) {
        // The first outcome wins: after a time-out the kill also ends the process, and the
        // finished signal that follows must not report a second time.
        if (!process->property("ended").isNull()) return;
        process->setProperty("ended", true);
        process->deleteLater();
        if (!ok) AppMessageBoxId(61842, MB_OK | MB_ICONHAND);
        if (*report) (*report)(ok);
    };
    QObject::connect(process, &QProcess::finished, process, [end](int code, QProcess::ExitStatus status) {
        end(status == QProcess::NormalExit && code == 0);
    });
    auto* timer = new QTimer(process);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, process, [process, end] {
        process->kill();
        end(false);
    });
    // Tested once the reporting function exists, so this failure is told the same way; the
    // callback then runs before Send returns false.
    if (m_strProgram.isEmpty()) {
        end(false);
        return false;
    }
    process->start();
    // Blocks the caller. The limit starts afresh for the run itself: 60000 allows 60 s to start
    // and another 60 s to finish.
    if (!process->waitForStarted(m_nTimeoutMs)) {
        end(false);
        return false;
    }
    timer->start(m_nTimeoutMs);
    return true;
}

QString CMailMessage::PickAddresses(QWidget*) { return {}; }
