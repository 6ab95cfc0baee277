#pragma once
// Helpers of the toolkit tests: a dialog that records its commands, rendering widgets to images.

#include "ui/DialogTemplate.h"
#include "ui/DrawUtil.h"
#include "ui/VtDialog.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <utility>
#include <vector>

namespace uitest {

class RecordingDialog : public CVtDialog {
public:
    using CVtDialog::CVtDialog;
    void OnCommand(int id, int code, QWidget* control) override {
        commands.emplace_back(id, code);
        CVtDialog::OnCommand(id, code, control);
    }
    std::vector<std::pair<int, int>> commands;
};

inline void Pump() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// What the widget shows, painted as it would be on screen.
inline QImage Render(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

inline uint32_t RefAt(const QImage& image, int x, int y) { return QColorToColorRef(image.pixelColor(x, y)); }

// Shows the window and makes it active so that focus and keys work.
inline void ShowActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    Pump();
}

}  // namespace uitest
