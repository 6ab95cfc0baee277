#pragma once
// What the shell asks of the hosted web browser, which lives in its own library (the only one
// that links the web engine) and installs these at start. Without them the desktop's browser
// shows web pages and no page viewer opens.

#include <QRect>
#include <QString>

#include <functional>

class CFullScreenWnd;
class QWidget;

struct WebBrowserHooks {
    // The engine can run here.
    std::function<bool()> available;
    // A local web page alone on the screen (null when it could not open).
    std::function<CFullScreenWnd*(const QString& path, const QRect& source, QWidget* owner)> openPageFullScreen;
};

void SetWebBrowserHooks(WebBrowserHooks hooks);
const WebBrowserHooks& GetWebBrowserHooks();
// False when no browser is installed or its engine cannot run.
bool IsWebBrowserAvailable();
