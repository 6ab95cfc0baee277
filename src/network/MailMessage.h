#pragma once
// A mail with attachments handed to the user's mail program through the desktop's "xdg-email",
// which opens the program's own window. Every part goes as its own argument (no shell); an
// address that could pass for an option is refused. The desktop has no common address book, so
// PickAddresses has nothing to show.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QWidget;

enum MailError : int {
    kMailNoError = 0,
    kMailNoProgram = 1,   // xdg-email is not there
    kMailBadTo = 3,       // an address refused
    kMailBadCc = 4,
    kMailBadAttachment = 5,
};

class CMailMessage {
public:
    // `program`: the hand-over program (empty: xdg-email on the search path). Without one, string
    // 61840 is shown and every Send fails.
    explicit CMailMessage(const QString& program = {});

    static bool IsMapiAvailable();
    int TakeLastError();
    bool AddTo(const QString& address);
    bool AddCc(const QString& address);
    bool AddAttachment(const QString& path, const QString& shownName = {});
    // Hands the message to the mail program and returns once it started (false, with 61842
    // shown, when it could not start); when it ends, a failure shows 61842 and `done` hears
    // whether it took the message.
    bool Send(uint32_t flags = 0, std::function<void(bool ok)> done = {});
    // Always empty here (see above).
    static QString PickAddresses(QWidget* parent);

    // The arguments Send gives the program.
    QStringList SendArguments() const;

    QString m_strText;
    QString m_strSubject;
    int m_nTimeoutMs = 60000;

private:
    QString m_strProgram;
    QStringList m_to, m_cc, m_attachments;
    int m_nLastError = kMailNoError;
};
