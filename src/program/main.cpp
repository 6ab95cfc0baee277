#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMainWindow>
#include <QTimer>
#include <QWebEnginePage>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/OrvanetApp.h"
#include "desktop/handover/CommandLine.h"
#include "browse/ui/DownloadDialogs.h"
#include "browse/ui/ExplorerView.h"
#include "browse/ui/SearchDialogs.h"
#include "browse/ui/SearchView.h"
#include "browse/web/BrowserView.h"
#include "editor/CursorEditorKinds.h"
#include "imagedoc/ImageDocKinds.h"
#include "imagedoc/core/ImageObjectReader.h"
#include "preferences/PrefsSheet.h"
#include "library/ui/LibraryDocumentKinds.h"
// The docked librarian.
#include "librarian/LibraryBar.h"
#include "notices/Notices.h"
#include "browse/web/WebBrowser.h"
#include "platform/core/FileSizeLimit.h"
#include "platform/ThreadMisuse.h"

// Sanitizer builds: the web engine's library frees some of its own objects with another size than
// it allocated them (inside the engine, not our code); that one check would end the program
// whenever a web page closes.
#if defined(__SANITIZE_ADDRESS__)
#define ORV_ASAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ASAN_BUILD 1
#endif
#endif
#ifdef ORV_ASAN_BUILD
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
// Leaks inside system libraries and the web engine, which the program does not own: a report of
// them at every end would hide one of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libQt6Widgets\nleak:libdbus\nleak:libglib\n"
           "leak:libQt6WebEngineCore\nleak:libQt6WebEngineWidgets\nleak:libnss3\nleak:libsmime3\nleak:libnssutil3\n"
           "leak:libsoftokn3\nleak:libudev\nleak:libsane\nleak:__res_context_send\n";
}

// Without a session bus, the toolkit's accessibility has the bus library start one at the first
// window by forking inside this process. The sanitizer's allocator is not safe across a fork while
// other threads allocate: the child can wait for good on its lock, and the window never comes.
// Such a start goes without the bus (a desktop always gives its programs one).
static void KeepTheBusLibraryFromForking() {
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"))) return;  // found without a fork
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
#endif

// Why the web view did not show a page, in words: within a file size limit (ulimit -f) its page
// process cannot write the files it needs, which is said with it.
static QString WebViewFailureCause(QString cause) {
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        cause += QStringLiteral(" under this session's file size limit of %1 bytes (%2)")
                     .arg(static_cast<qulonglong>(limit.rlim_cur))
                     .arg(QString::fromLocal8Bit(std::strerror(EFBIG)));
    return cause;
}

int main(int argc, char* argv[]) {
    LetOversizeWritesFail();
#ifdef ORV_ASAN_BUILD
    KeepTheBusLibraryFromForking();
#endif
    PrepareWebEngine();
    // The engine's sandbox refuses to start for root (containers, CI); only then it goes.
    if (geteuid() == 0 && !std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")) setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox", 1);
    QApplication app(argc, argv);
#ifdef ORV_ASAN_BUILD
    // A window, message box or timer used from a worker ends the program with its stack.
    MakeThreadMisuseFatal();
#endif
    QApplication::setApplicationName(QStringLiteral("Orvanet"));
    QApplication::setOrganizationName(QStringLiteral("Vantrel"));
    QApplication::setQuitOnLastWindowClosed(true);

    // The start-up benchmark compares a full start with a bare window of the same toolkit, and
    // ends either as soon as its window is on screen.
    const bool endWhenShown = qEnvironmentVariableIsSet("ORVANET_BENCH_END_WHEN_SHOWN");
    if (qEnvironmentVariableIsSet("ORVANET_BENCH_BARE_WINDOW")) {
        QMainWindow window;
        window.show();
        QTimer::singleShot(0, &app, &QApplication::quit);
        return QApplication::exec();
    }
    // The font list (the system's font configuration: most of the first text's time) is read on
    // a thread of its own while the windows are made; a text made meanwhile waits for it.
    std::jthread fontList([] { QFontDatabase::families(); });

    RegisterLibraryDocumentKinds();
    RegisterCursorEditorKinds();
    RegisterImageDocumentKinds();
    RegisterImageObjectReader();
    // The File Browser, its searches and File > Download.
    RegisterExplorerKind();
    RegisterSearchKind();
    RegisterSearchCommands();
    RegisterDownloadDialogs();
    RegisterPreferencesCommand();
    // The docked librarian.
    RegisterLibrarianBar(NewLibraryBar);
    RegisterBrowserKind();
    // What's New in the hosted browser.
    SetWebPageHost({[](QWidget* parent) -> QWidget* {
                        auto* browser = new CWebBrowser(parent);
                        if (browser->Create(QStringLiteral("WhatsNew"), QRect(), parent, 101)) return browser;
                        delete browser;
                        return nullptr;
                    },
                    [](QWidget* page, const QString& path) { static_cast<CWebBrowser*>(page)->Navigate(path); },
                    [](QWidget* page) { static_cast<CWebBrowser*>(page)->ExecPrint(); },
                    [](QWidget* page, std::function<void(bool, const QString&)> told) {
                        auto* browser = static_cast<CWebBrowser*>(page);
                        QObject::connect(browser, &CWebBrowser::LoadFinished, browser, [told](bool ok) {
                            told(ok, WebViewFailureCause(QStringLiteral("the web view could not load it")));
                        });
                        if (!browser->Page()) return;
                        QObject::connect(browser->Page(), &QWebEnginePage::renderProcessTerminated, browser,
                                         [told](QWebEnginePage::RenderProcessTerminationStatus, int code) {
                                             told(false, WebViewFailureCause(
                                                             QStringLiteral("the web view's page process ended (code %1)").arg(code)));
                                         });
                    }});
    COrvanetApp::Options options;
    options.greetUser = !endWhenShown;
    COrvanetApp orvanet(options);
    // From argv itself (left without the toolkit's own switches): arguments() decodes the names
    // as text and loses the bytes of a name that is not UTF-8.
    const bool started = orvanet.InitInstance(CommandLineArguments(argc, argv));
    fontList.join();
    if (!started) return orvanet.HandedOver() ? 0 : 1;
    if (endWhenShown) QTimer::singleShot(0, &app, &QApplication::quit);
    const int result = QApplication::exec();
    const int exitCode = orvanet.ExitInstance();
    return result != 0 ? result : exitCode;
}
