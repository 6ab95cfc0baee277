/*
 * Paints static labels, a progress display and clickable links over plain widgets by taking over
 * their paint events. The progress object keeps its own position and range and passes them to an
 * inner bar, redrawing on a position change only when the filled width changes. A link checks its
 * target on a click, then opens it on the desktop or shows a help topic. Two file-wide handlers
 * can take over these last steps, and while no help handler is set, help links show nothing.
 */
#include "ui/VtStatic.h"

#include <algorithm>
#include <cstdint>

#include "platform/DesktopOpener.h"
#include "platform/QtConvert.h"
#include "platform/core/BusyCursor.h"
#include "platform/core/StringTable.h"
#include "ui/AppCursors.h"
#include "ui/DialogTemplate.h"
#include "ui/DrawUtil.h"
#include "ui/MessageBox.h"
#include "ui/ScreenInfo.h"
#include "ui/WinStyles.h"
#include "util/Texts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QUrl>

using namespace orv::ui;

namespace {
// When set, this replaces the desktop opening entirely: ShellOpen passes on the target unchecked
// and returns the handler's answer.
std::function<bool(const QString&)> g_shellOpen;
std::function<void(const QString&)> g_helpTopic;

// Ties the busy cursor to a scope, so the early return in OnClick ends it as well.
class BusyCursorScope {
public:
    BusyCursorScope() { BeginBusyCursor(false); }
    ~BusyCursorScope() { EndBusyCursor(); }
};
}  // namespace

namespace orv::ui {

// The alignment is a value within SS_TYPEMASK and not a set of separate bits, so it is compared
// whole; other types align left. With SS_NOPREFIX an ampersand is drawn as it is instead of
// underlining the next letter.
int StaticTextFlags(uint32_t style) {
    int flags = Qt::TextWordWrap | Qt::AlignTop;
    if (!(style & SS_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER: return flags | Qt::AlignHCenter;
    case SS_RIGHT: return flags | Qt::AlignRight;
    default: return flags | Qt::AlignLeft;
    }
}

// Text that fits is returned unchanged. Otherwise C:\docs\old\a.txt shrinks through
// C:\docs\ol...\a.txt and C:\do...\a.txt down to ...\a.txt, and the first form that fits is taken.
QString PathEllipsis(const QString& text, const QFontMetrics& fm, int width) {
    if (fm.horizontalAdvance(text) <= width) return text;
    const qsizetype sep = std::max(text.lastIndexOf(u'/'), text.lastIndexOf(u'\\'));
    const QString tail = sep >= 0 ? text.mid(sep) : text;
    const QString ellipsis = QStringLiteral("...");
    // Keep the head as long as it fits, dropping characters just before the file name.
    for (qsizetype head = sep >= 0 ? sep : 0; head >= 0; --head) {
        const QString candidate = text.left(head) + ellipsis + tail;
        if (fm.horizontalAdvance(candidate) <= width) return candidate;
    }
    // Even the name alone is too long: keep its end.
    QString end = tail;
    while (!end.isEmpty() && fm.horizontalAdvance(ellipsis + end) > width) end.remove(0, 1);
    // In a very narrow field nothing of the name is left and the dots are returned alone, even if
    // they are too wide.
    return ellipsis + end;
}

}  // namespace orv::ui

bool CVtStatic::WindowProc(QEvent* event) {
    if (event->type() != QEvent::Paint) return false;
    QWidget* w = GetWnd();
    QPainter p(w);
    const QRect client = w->rect();
    FillRectColor(p, client, m_bLowerArea ? 0xF0F0F0 : 0xFFFFFF);
    p.setPen(ColorRefToQColor(w->isEnabled() ? 0x000000 : 0xA0A0A0));
    p.setFont(w->font());
    const QString text = WindowText(w);
    // Path text is drawn without the mnemonic flag, so an ampersand in a folder name stays
    // visible.
    if (m_bPathEllipsis)
        p.drawText(client, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   PathEllipsis(text, QFontMetrics(w->font()), client.width()));
    else
        p.drawText(client, StaticTextFlags(CtrlStyle(w)), text);
    return true;
}

CVtProgress::~CVtProgress() { delete m_pBar.data(); }

// Takes over the range and position held so far, so these can be set before the bar exists. A
// second call does nothing.
void CVtProgress::CreateBar() {
    QWidget* w = GetWnd();
    if (!w || m_pBar) return;
    m_pBar = new QProgressBar(w);
    m_pBar->setProperty("ctrlId", 1001);
    m_pBar->setTextVisible(false);
    m_pBar->setGeometry(w->rect());
    m_pBar->setRange(0, m_nMax);
    m_pBar->setValue(m_nPos);
    m_pBar->show();
}

namespace {
// The filled width; 64-bit so that large positions cannot overflow the product.
int FilledWidth(int clientWidth, int pos, int max) {
    if (pos == 0 || max == 0) return 0;  // a zero maximum cannot give a width
    // For a width of 214, position 25 and maximum 100 this gives 200 * 25 / 100 = 50 pixels.
    return static_cast<int>(int64_t{clientWidth - 14} * pos / max);
}
}  // namespace

void CVtProgress::SetRange(int max) {
    m_nMax = max;
    m_nBarWidth = FilledWidth(GetWnd() ? GetWnd()->width() : 0, m_nPos, m_nMax);
    m_nLastBarWidth = m_nBarWidth;
    // A new range always repaints, even when the filled width stays the same.
    if (m_pBar) {
        m_pBar->setRange(0, std::max(max, 0));
        m_pBar->setValue(std::clamp(m_nPos, 0, std::max(max, 0)));
    }
    Redraw();
}

// At width 214 and maximum 1000, positions 25 to 29 all give 5 pixels: only the first one redraws,
// and the inner bar keeps its value for the rest.
void CVtProgress::SetPos(int pos) {
    m_nPos = pos;
    m_nBarWidth = FilledWidth(GetWnd() ? GetWnd()->width() : 0, pos, m_nMax);
    if (m_nBarWidth == m_nLastBarWidth) return;
    m_nLastBarWidth = m_nBarWidth;
    if (m_pBar) m_pBar->setValue(pos);
    Redraw();
}

void CVtProgress::Reset() {
    m_nMax = 100;
    m_nPos = 0;
    m_nBarWidth = 0;
    // No filled width computed for an empty bar equals -1, so the next SetPos redraws even at
    // position 0.
    m_nLastBarWidth = -1;
    if (m_pBar) {
        m_pBar->setRange(0, m_nMax);
        m_pBar->setValue(m_nPos);
    }
    Redraw();
}

// repaint() draws at once instead of waiting for the event loop, so progress shows while a long
// task keeps that loop from running.
void CVtProgress::Redraw() {
    CVtWnd::Redraw();
    if (m_pBar) m_pBar->repaint();
}

bool CVtProgress::WindowProc(QEvent* event) {
    switch (event->type()) {
    case QEvent::Paint:
        // The static draws nothing; the inner bar paints itself.
        if (m_pBar) m_pBar->update();
        return true;
    case QEvent::Resize:
        if (m_pBar) m_pBar->setGeometry(GetWnd()->rect());
        return false;
    default: return false;
    }
}

// The comparison is case-sensitive and looks at the first four letters only: HELPTOPIC makes a
// help link, Help does not.
CVtUrl::CVtUrl(const QString& target, const QString& kindWord, QObject* parent)
    : CVtWnd(parent), m_bHelp(kindWord.left(4) == QStringLiteral("HELP")), m_strTarget(target) {}

// Without tracking, mouse moves arrive only while a button is held and the hover state could not
// follow them.
void CVtUrl::PreSubclassWindow() {
    GetWnd()->setCursor(GetHandCursor());
    GetWnd()->setMouseTracking(true);
}

void CVtUrl::SetHover(bool hover) {
    if (m_bHover == hover) return;
    m_bHover = hover;
    Redraw();
}

void CVtUrl::OnClick() {
    m_bHover = false;
    // A link without a target uses its label and keeps that text as the target for later clicks.
    if (m_strTarget.isEmpty()) m_strTarget = WindowText(GetWnd());
    if (m_strTarget.isEmpty()) return;
    BusyCursorScope busy;
    if (!m_bHelp) {
        // Only web and mail addresses leave the program: a link never runs a file or a handler
        // of another scheme.
        if (!IsWebLinkTarget(m_strTarget)) {
            QApplication::beep();
            return;
        }
        // Set only after the check, so a refused link keeps its colour.
        m_crText = 0xC08080;
        Redraw();
        if (!ShellOpen(m_strTarget)) QApplication::beep();
    } else {
        ShowHelpTopic(m_strTarget);
    }
}

bool CVtUrl::WindowProc(QEvent* event) {
    QWidget* w = GetWnd();
    switch (event->type()) {
    case QEvent::Enter: SetHover(true); return false;
    case QEvent::Leave: SetHover(false); return false;
    case QEvent::MouseMove:
        // While a button is held, moves keep arriving from outside the widget, so the position is
        // tested.
        SetHover(w->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()));
        return false;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) OnClick();
        return true;
    case QEvent::Paint: {
        QPainter p(w);
        const uint32_t color = !w->isEnabled() ? 0xA0A0A0 : m_bHover ? 0x3366FF : m_crText;
        FillRectColor(p, w->rect(), m_bLowerArea ? 0xF0F0F0 : 0xFFFFFF);
        if (!m_fontLink) {
            QFont font = w->font();
            font.setUnderline(true);
            m_fontLink = font;
        }
        p.setFont(*m_fontLink);
        p.setPen(ColorRefToQColor(color));
        p.drawText(w->rect(), StaticTextFlags(CtrlStyle(w)), WindowText(w));
        return true;
    }
    default: return false;
    }
}

bool IsWebLinkTarget(const QString& target) {
    QUrl url(target.trimmed(), QUrl::StrictMode);
    if (url.scheme().isEmpty() && target.trimmed().startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        url = QUrl(QStringLiteral("http://") + target.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QString DesktopOpenFailureText(const QUrl& target, const QString& cause) {
    const bool local = target.isLocalFile();
    const QString shown = local ? QDir::toNativeSeparators(target.toLocalFile()) : target.toString();
    // A path that ends with a separator names a folder, there or gone.
    const bool folder = local && (shown.endsWith(QLatin1Char('/')) || QFileInfo(shown).isDir());
    // The loaded text receives the cause as its first argument and the target as its second, so
    // all three strings must use that order.
    const uint32_t id = !local ? 62930 : folder ? 62932 : 62931;
    return orv::ToQString(orv::FormatText(orv::LoadString(id), {orv::ToStdString(cause), orv::ToStdString(shown)}));
}

bool ShellOpen(const QString& target, QObject* context) {
    if (g_shellOpen) return g_shellOpen(target);
    const QUrl url = target.contains(QStringLiteral("://")) || target.startsWith(QLatin1String("mailto:"))
                         ? QUrl(target)
                         : QUrl::fromUserInput(target);
    if (!url.isValid()) return false;
    // True from ShellOpen means only that the request was passed on; a failure is reported through
    // this callback in a message box. The URL is captured by copy, so it does not depend on this
    // function's locals.
    OpenOnDesktop(url, context ? context : qApp, [url](const QString& cause) {
        AppMessageBox(DesktopOpenFailureText(url, cause), MB_ICONEXCLAMATION);
    });
    return true;
}

// Passing an empty function brings back the normal desktop opening.
void SetShellOpenHandler(std::function<bool(const QString&)> handler) { g_shellOpen = std::move(handler); }

void SetHelpTopicHandler(std::function<void(const QString&)> handler) { g_helpTopic = std::move(handler); }

void ShowHelpTopic(const QString& topic) {
    if (g_helpTopic) g_helpTopic(topic);
}
