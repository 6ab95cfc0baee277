#pragma once
// Static texts, progress bars and links of the toolkit dialogs. They paint their own background
// (white, or the light grey of the dialog's lower area) and their text; links open a web page
// or a help topic.

#include "ui/VtWnd.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>

#include <QProgressBar>

class CVtStatic : public CVtWnd {
    Q_OBJECT
public:
    using CVtWnd::CVtWnd;
    CtrlKind GetKind() const override { return CtrlKind::Static; }

    bool m_bLowerArea = false;     // in the grey lower area of the dialog
    bool m_bPathEllipsis = false;  // draw the text with path ellipsis

protected:
    bool WindowProc(QEvent* event) override;
};

class CVtProgress : public CVtWnd {
    Q_OBJECT
public:
    using CVtWnd::CVtWnd;
    ~CVtProgress() override;
    CtrlKind GetKind() const override { return CtrlKind::Progress; }

    // Creates the inner bar filling the control (id 1001) with the current range and position.
    void CreateBar();
    void SetRange(int max);
    void SetPos(int pos);
    void Reset();
    void Redraw() override;
    QProgressBar* GetBar() const { return m_pBar; }

    int m_nMax = 100;
    int m_nPos = 0;
    int m_nBarWidth = 0;
    int m_nLastBarWidth = -1;

protected:
    bool WindowProc(QEvent* event) override;

private:
    QPointer<QProgressBar> m_pBar;
};

class CVtUrl : public CVtWnd {
    Q_OBJECT
public:
    // kindWord: "URL" or "HELP" from the markup.
    CVtUrl(const QString& target, const QString& kindWord, QObject* parent = nullptr);
    CtrlKind GetKind() const override { return CtrlKind::Url; }

    bool m_bHover = false;
    bool m_bHelp = false;
    QString m_strTarget;
    uint32_t m_crText = 0xFF6633;
    bool m_bLowerArea = false;
    std::optional<QFont> m_fontLink;

protected:
    void PreSubclassWindow() override;
    bool WindowProc(QEvent* event) override;

private:
    void SetHover(bool hover);
    void OnClick();
};

// Whether a link may open the target: http and https addresses (a bare "www." one counts as
// http) and mailto addresses; every other scheme, and a file, is refused.
bool IsWebLinkTarget(const QString& target);

// Hands an address, a file or a folder to the desktop (ShellExecute "open"); false when it is no
// address at all. What the desktop then does not open is said in a message box, from the
// window's thread, while `context` (the application when null) lives. Tests may install their
// own opener.
bool ShellOpen(const QString& target, QObject* context = nullptr);
// The words for a target the desktop did not open, and why.
QString DesktopOpenFailureText(const QUrl& target, const QString& cause);
void SetShellOpenHandler(std::function<bool(const QString&)> handler);

// Shows a help topic of the program's help (the application installs the handler).
void SetHelpTopicHandler(std::function<void(const QString&)> handler);
void ShowHelpTopic(const QString& topic);

namespace orv::ui {
// The text shortened in its middle with "..." so that it fits the width, keeping as much as
// possible of the part after the last path separator.
QString PathEllipsis(const QString& text, const QFontMetrics& fm, int width);
// DrawText-like alignment flags for a static's style (SS_CENTER, SS_RIGHT, word break).
int StaticTextFlags(uint32_t style);
}  // namespace orv::ui
