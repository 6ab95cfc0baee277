/*
 * Ends the program at the first sign of an object used on the wrong thread. Two paths lead to
 * EndWithStack: a message handler that recognises the toolkit's warnings by their words, and
 * RequireGuiThread, which compares threads itself. MakeThreadMisuseFatal sets the flag and
 * installs the handler; until then RequireGuiThread only warns.
 */
#include "platform/ThreadMisuse.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

// The sanitizers' own stack printer (symbolised); absent in a plain build.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace {

std::atomic<bool> g_threadMisuseFatal{false};
QtMessageHandler g_previousMessageHandler = nullptr;

// What the toolkit says when an object is used from a thread it does not belong to.
constexpr const char* kThreadWarnings[] = {
    "Cannot set parent, new parent is in a different thread",
    "Cannot create children for a parent that is in a different thread",
    "Timers cannot be started from another thread",
    "Timers cannot be stopped from another thread",
    "Timers can only be used with threads started with QThread",
    "QBasicTimer can only be used with threads started with QThread",
    "Widgets must be created in the GUI thread",
    "Widgets cannot be moved to a new thread",
    "It is not safe to use pixmaps outside the GUI thread",
    "Can't apply QPixmap outside of GUI thread",
    "outside the gui thread",
    "Must be called from the main thread",
    "Cannot send posted events for objects in another thread",
    "Cannot filter events for objects in a different thread",
    "event filter cannot be in a different thread",
    "Socket notifiers cannot be enabled or disabled from another thread",
};

// A warning matches when it contains one of the phrases, in upper or lower case. A message worded
// differently goes on as an ordinary one.
bool IsThreadWarning(const QString& text) {
    for (const char* words : kThreadWarnings)
        if (text.contains(QLatin1String(words), Qt::CaseInsensitive)) return true;
    return false;
}

// Runs on the thread that made the wrong call, inside that call, so the printed stack leads to it.
[[noreturn]] void EndWithStack(const QByteArray& why) {
    std::fprintf(stderr, "Used off the window's thread: %s\n", why.constData());
    std::fflush(stderr);
    // The symbol is weak: its address is null unless a sanitizer is linked in.
    if (__sanitizer_print_stack_trace) {
        __sanitizer_print_stack_trace();
    } else {
        void* frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    }
    std::abort();
}

void ThreadMisuseMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if ((type == QtWarningMsg || type == QtCriticalMsg) && IsThreadWarning(text)) EndWithStack(text.toLocal8Bit());
    if (g_previousMessageHandler) {
        g_previousMessageHandler(type, context, text);
        return;
    }
    // With no earlier handler recorded the message is printed here, and a fatal one still aborts.
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
    if (type == QtFatalMsg) std::abort();
}

}  // namespace

void MakeThreadMisuseFatal() {
    // A second installation would record this handler as its own predecessor, and passing a
    // message on would recurse without end.
    if (g_threadMisuseFatal.exchange(true)) return;
    g_previousMessageHandler = qInstallMessageHandler(ThreadMisuseMessageHandler);
}

bool ThreadMisuseIsFatal() { return g_threadMisuseFatal.load(); }

void RequireGuiThread(const char* what) {
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application there is no thread to compare with, so the call passes.
    if (!app || QThread::currentThread() == app->thread()) return;
    if (ThreadMisuseIsFatal()) EndWithStack(QByteArray(what) + " shown on a worker thread");
    qWarning("%s shown on a worker thread", what);
}
