#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include "app/OrvanetApp.h"
#include "editor/CursorEditorKinds.h"
#include "library/ui/LibraryDocumentKinds.h"
// What's New shows its page in the hosted browser when the program is built with it.
#if __has_include("browse/web/WebBrowser.h")
#include "app/Notices.h"
#include "browse/web/WebBrowser.h"
#define ORV_WHATS_NEW_IN_WEB_VIEW 1
#endif

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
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

    RegisterLibraryDocumentKinds();
    RegisterCursorEditorKinds();
#ifdef ORV_WHATS_NEW_IN_WEB_VIEW
    // What's New in the hosted browser.
    SetWebPageHost({[](QWidget* parent) -> QWidget* {
                        auto* browser = new CWebBrowser(parent);
                        if (browser->Create(QStringLiteral("WhatsNew"), QRect(), parent, 101)) return browser;
                        delete browser;
                        return nullptr;
                    },
                    [](QWidget* page, const QString& path) { static_cast<CWebBrowser*>(page)->Navigate(path); },
                    [](QWidget* page) { static_cast<CWebBrowser*>(page)->ExecPrint(); }});
#endif
    COrvanetApp::Options options;
    options.greetUser = !endWhenShown;
    COrvanetApp orvanet(options);
    if (!orvanet.InitInstance(app.arguments().mid(1))) return orvanet.HandedOver() ? 0 : 1;
    if (endWhenShown) QTimer::singleShot(0, &app, &QApplication::quit);
    const int result = QApplication::exec();
    const int exitCode = orvanet.ExitInstance();
    return result != 0 ? result : exitCode;
}
