#pragma once
// The one way the program hands something to the desktop: a web address, a page, a file or a
// folder to the desktop's opener, or a program to start. The opener's answer is heard, and what
// could not be opened comes back as the cause in words, for the caller to say.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// The cause in words ("no program of this desktop opened it", "it is missing", or the system's
// words for a program that did not start).
using DesktopOpenFailed = std::function<void(const QString& cause)>;

// Hands `target` to the desktop. Where xdg-open is the opener it is run and its end heard (it
// ends with a non-zero code when no program took the target); without it the toolkit's opener is
// asked. A local target that does not exist is not handed over. `failed` is called at most once,
// on the thread of `context`, and not at all once `context` is gone; `opened`, when given, is
// called instead when the desktop took it.
void OpenOnDesktop(const QUrl& target, QObject* context, DesktopOpenFailed failed,
                   std::function<void()> opened = {});

// Starts a program on its own; the cause when it did not start (gone, or refused to run as on a
// noexec volume), else an empty string.
QString StartOnDesktop(const QString& program, const QStringList& arguments = {});

// The words for a desktop that has no program for the target.
QString NoDesktopProgramCause();
