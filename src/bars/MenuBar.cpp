/*
 * Runs a main window's menu bar from an application-wide event filter, so it sees keys and clicks
 * whichever widget has the focus. A key reaches TranslateFrameKey first as a shortcut override,
 * which claims it, then as the press, which acts on it. The tracking state, the hot index and the
 * open drop-down are shared between key handling and the menus' show and hide signals, so mouse
 * and keyboard end in the same state. The rest follows the active document window: while it is
 * maximised its icon and buttons sit in the bar's corners, and the window list is rebuilt as its
 * drop-down opens.
 */
#include "bars/MenuBar.h"

#include <QAbstractItemView>
#include <QActionEvent>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QScopedValueRollback>
#include <QStyleOptionMenuItem>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "bars/MenuResource.h"
#include "platform/QtConvert.h"
#include "platform/CommandRouter.h"
#include "platform/DialogGuard.h"
#include "settings/AppGlobals.h"
#include "ui/FilteredCast.h"
#include "ui/ScreenInfo.h"

namespace {

// A maximised document window shows neither title bar nor frame: its icon and buttons are on
// the menu bar.
class CMaximizedChildStyle : public QProxyStyle {
public:
    // Both metrics become 0 only for a document window that is maximised at the time of the call;
    // once restored it gets its normal frame back without a change of style.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if ((metric == PM_TitleBarHeight || metric == PM_MdiSubWindowFrameWidth) && widget && widget->isMaximized() &&
            qobject_cast<const QMdiSubWindow*>(widget))
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// One style object is shared by the document windows, because setStyle does not take ownership.
// The QPointer turns null when the application object deletes its child, so a later call would
// build a new one instead of returning a dangling pointer.
QStyle* MaximizedChildStyle() {
    static QPointer<CMaximizedChildStyle> style;
    if (!style) {
        style = new CMaximizedChildStyle;
        style->setParent(qApp);  // outlives every window
    }
    return style;
}

// The keypad flag is masked out first, so it never spoils the match. Alt may carry its own
// modifier, since a press can report it while the release does not; F10 must come with no modifier
// at all.
bool IsMenuKey(const QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_Alt) return (mods & ~Qt::AltModifier) == Qt::NoModifier;
    return e->key() == Qt::Key_F10 && mods == Qt::NoModifier;
}

// Shift+F10: the context menu of what has the keyboard.
bool IsContextMenuKey(const QKeyEvent* e) {
    return e->key() == Qt::Key_F10 && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

// Where a keyboard context menu of a list or tree opens, in `widget`'s coordinates (the view or
// its viewport): the middle of the current item, else of the first selected one, as far as it is
// in sight; nothing for other widgets or without such an item.
std::optional<QPoint> ItemMenuPoint(QWidget* widget) {
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    // Events may be addressed to the viewport, whose parent is the view. The next test then
    // rejects other children of the view, and it also guarantees that mapTo below gets the
    // viewport itself or its parent.
    if (!view && widget) view = qobject_cast<QAbstractItemView*>(widget->parentWidget());
    if (!view || (widget != view && widget != view->viewport())) return std::nullopt;
    QModelIndex index = view->currentIndex();
    // The current item may be unselected, for instance after Ctrl+click; the menu should act on
    // the selection, so the first selected item is taken. With nothing selected the current item
    // stays.
    if (QItemSelectionModel* selection = view->selectionModel(); selection && !selection->isSelected(index)) {
        const QModelIndexList selected = selection->selectedIndexes();
        if (!selected.isEmpty()) index = selected.front();
    }
    // Clipping to the viewport keeps the point visible: an item at rows 90 to 109 in a viewport
    // 100 high is cut to rows 90 to 99, centre row 94. An item scrolled out of sight leaves an
    // empty rectangle and so no point.
    const QRect rect = index.isValid() ? view->visualRect(index) & view->viewport()->rect() : QRect();
    if (rect.isEmpty()) return std::nullopt;
    return view->viewport()->mapTo(widget, rect.center());
}

// Works from the key code and not the typed text, so Alt or Shift do not change the result: the
// codes of A to Z and 0 to 9 equal their upper-case characters. Other keys give a null character,
// which callers test for.
QChar KeyChar(const QKeyEvent* e) {
    const int key = e->key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return QChar(key);
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The maximised child's buttons

CMdiChildButtons::CMdiChildButtons(CMenuBar* bar) : QWidget(bar), m_pBar(bar) { setObjectName(QStringLiteral("MdiChildButtons")); }

QSize CMdiChildButtons::ButtonSize(int dpiX) { return dpiX < 100 ? QSize(16, 13) : QSize(20, 17); }

// Room for three buttons side by side: 50 x 17 below 100 dpi, 62 x 21 otherwise.
QSize CMdiChildButtons::sizeHint() const {
    const QSize b = ButtonSize(g_nScreenDpiX);
    return {3 * b.width() + 2, b.height() + 4};
}

std::array<QRect, 4> CMdiChildButtons::Rects() const {
    const QSize b = ButtonSize(g_nScreenDpiX);
    // Everything is measured from the right edge. At width 50 with 16-pixel buttons e is 49, so
    // close covers columns 33 to 47, restore 17 to 31 and minimise 1 to 15; columns 16 and 32
    // belong to no button.
    const int e = width() - 1;
    const int top = (height() - b.height()) / 2;
    std::array<QRect, 4> r;
    // Close at the end, grown 2 pixels up and down and narrowed 2 on the right; restore and
    // minimise one width further left each.
    r[3] = QRect(QPoint(e - b.width(), top - 2), QPoint(e - 2, top + b.height() + 2));
    r[2] = r[3].translated(-b.width(), 0);
    r[1] = r[2].translated(-b.width(), 0);
    return r;
}

int CMdiChildButtons::HitTest(const QPoint& p) const {
    const std::array<QRect, 4> r = Rects();
    for (int i = 1; i <= 3; ++i)
        if (r[static_cast<size_t>(i)].contains(p)) return i;
    return -1;
}

void CMdiChildButtons::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const std::array<QRect, 4> r = Rects();
    for (int i = 1; i <= 3; ++i) {
        // A held button is grey only while the pointer is over it, which shows the user that
        // letting go outside cancels.
        const bool pressed = m_nHeld == i && m_bInside;
        const QColor ink = pressed ? QColor(128, 128, 128) : QColor(Qt::black);
        // The 2 added to the top undoes the upward growth made in Rects, so the glyphs are placed
        // from the ungrown button.
        const int l = r[static_cast<size_t>(i)].left(), t = r[static_cast<size_t>(i)].top() + 2;
        p.save();
        if (i == 1) {
            p.fillRect(QRect(QPoint(l + 2, t + 8), QPoint(l + 8, t + 9)), ink);
        } else if (i == 2) {
            p.setPen(ink);
            p.drawRect(QRect(QPoint(l + 1, t + 4), QPoint(l + 8, t + 10)));
            // The second outline starts one pixel lower and so doubles the top edge, like a title
            // bar; the three bars after it draw the part of a window seen behind.
            p.drawRect(QRect(QPoint(l + 1, t + 5), QPoint(l + 8, t + 10)));
            p.fillRect(QRect(QPoint(l + 4, t + 1), QPoint(l + 11, t + 2)), ink);
            p.fillRect(QRect(QPoint(l + 11, t + 1), QPoint(l + 11, t + 7)), ink);
            p.fillRect(QRect(QPoint(l + 10, t + 7), QPoint(l + 11, t + 7)), ink);
        } else {
            p.setPen(QPen(ink, 1));
            const int a = l + 3, b = t + 2;
            p.drawLine(a, b, a + 7, b + 7);
            p.drawLine(a, b + 7, a + 7, b);
            // The same cross again, one pixel to the right, makes the strokes two pixels wide.
            p.drawLine(a + 1, b, a + 8, b + 7);
            p.drawLine(a + 1, b + 7, a + 8, b);
        }
        p.restore();
    }
}

void CMdiChildButtons::Press(int button) {
    QMdiSubWindow* child = m_pBar->ActiveChild();
    if (!child) return;
    switch (button) {
        case 1: child->showMinimized(); break;
        case 2: child->showNormal(); break;
        case 3: child->close(); break;
        default: break;
    }
    // Asks for the active child afresh, since after minimising or closing, `child` may no longer
    // be the active window.
    m_pBar->UpdateMdiButtons();
}

void CMdiChildButtons::mousePressEvent(QMouseEvent* e) {
    // A press beside the buttons stores -1, which the move and release handlers treat like 0,
    // nothing held.
    m_nHeld = HitTest(e->position().toPoint());
    m_bInside = m_nHeld > 0;
    update();
}

void CMdiChildButtons::mouseMoveEvent(QMouseEvent* e) {
    if (m_nHeld <= 0) return;
    // Only the button that was pressed counts; dragging onto a neighbour does not switch to it.
    // The repaint is limited to crossings of its edge.
    const bool inside = Rects()[static_cast<size_t>(m_nHeld)].contains(e->position().toPoint());
    if (inside != m_bInside) {
        m_bInside = inside;
        update();
    }
}

void CMdiChildButtons::mouseReleaseEvent(QMouseEvent*) {
    // The held state is copied and cleared before Press runs, because Press can close the child
    // and hide this widget; no button may still count as held by then.
    const int held = m_nHeld;
    const bool inside = m_bInside;
    m_nHeld = 0;
    m_bInside = false;
    update();
    if (held > 0 && inside) Press(held);
}

CMdiChildIcon::CMdiChildIcon(CMenuBar* bar) : QWidget(bar), m_pBar(bar) { setObjectName(QStringLiteral("MdiChildIcon")); }

void CMdiChildIcon::paintEvent(QPaintEvent*) {
    QMdiSubWindow* child = m_pBar->ActiveChild();
    if (!child) return;
    QPainter p(this);
    child->windowIcon().paint(&p, QRect(2, (height() - 16) / 2, 16, 16));
}

void CMdiChildIcon::mousePressEvent(QMouseEvent*) {
    QMdiSubWindow* child = m_pBar->ActiveChild();
    if (!child || !child->systemMenu()) return;
    // The widget's rectangle is turned into screen coordinates, as GetPopupPosition and popup both
    // work in those.
    child->systemMenu()->popup(CMenuBar::GetPopupPosition(QRect(mapToGlobal(QPoint(0, 0)), size())));
}

void CMdiChildIcon::mouseDoubleClickEvent(QMouseEvent*) {
    if (QMdiSubWindow* child = m_pBar->ActiveChild()) child->close();
}

// ---------------------------------------------------------------------------------------------
// The bar

CMenuBar::CMenuBar(QMainWindow* frame, QWidget* parent) : QMenuBar(parent), m_pFrame(frame) {
    setObjectName(QStringLiteral("MenuBar"));
    setProperty("ctrlId", 2003);
    // Keeps the bar a widget inside the window; a platform's native menu bar would show neither
    // the corner widgets nor the hot button drawn here.
    setNativeMenuBar(false);
    m_pButtons = new CMdiChildButtons(this);
    m_pIcon = new CMdiChildIcon(this);
    m_pButtons->hide();
    m_pIcon->hide();
    // Installed on the application and not on the frame, because key events go to the focused
    // widget, which is usually some child of the frame.
    qApp->installEventFilter(this);
}

CMenuBar::~CMenuBar() { qApp->removeEventFilter(this); }

// A button index counts only visible actions with a text, so separators and hidden menus take no
// number. ButtonCount, MapAccelerator and m_nHot rely on this same numbering; a change to the
// condition must be made in ButtonCount too.
QAction* CMenuBar::ButtonAction(int index) const {
    int i = 0;
    for (QAction* a : actions()) {
        if (a->text().isEmpty() || !a->isVisible()) continue;
        if (i++ == index) return a;
    }
    return nullptr;
}

int CMenuBar::ButtonCount() const {
    int n = 0;
    for (QAction* a : actions())
        if (!a->text().isEmpty() && a->isVisible()) ++n;
    return n;
}

// Compares with the upper-case character, so f and F find the same button. When two buttons share
// a mnemonic the first one wins.
int CMenuBar::MapAccelerator(QChar c) const {
    const QChar up = c.toUpper();
    for (int i = 0; i < ButtonCount(); ++i)
        if (MenuMnemonic(ButtonAction(i)->text()) == up) return i;
    return -1;
}

// Every change of state goes through here. Without tracking the hot index is forced to -1,
// whatever was passed.
void CMenuBar::SetTracking(int state, int hot) {
    const int before = m_nTracking;
    m_nTracking = state;
    m_nHot = state == kTrackNone ? -1 : hot;
    if (state == kTrackNone && before != kTrackNone) {
        // Focus is given back only if the bar itself holds it: if a command or a click has moved
        // it elsewhere meanwhile, it stays there. The remembered widget may also have been
        // deleted, which its QPointer shows as null.
        if (hasFocus() && m_pFocusBefore) m_pFocusBefore->setFocus(Qt::OtherFocusReason);
        m_pFocusBefore = nullptr;
    }
    update();
}

void CMenuBar::TrackPopup(int index) {
    QAction* a = ButtonAction(index);
    if (!a || !a->menu() || IsBeneathRunningDialog(this)) return;
    // Must come before setActiveAction, which opens the menu and may move the focus. When changing
    // from one drop-down to the next, the widget remembered first is kept.
    if (m_nTracking == kTrackNone) m_pFocusBefore = QApplication::focusWidget();
    m_bEscapePressed = false;
    SetTracking(kTrackPopup, index);
    setActiveAction(a);
    // Opened from the keyboard: its first item is selected, as a Down key would.
    QMenu* menu = a->menu();
    if (menu->isVisible() && !menu->activeAction()) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &down);
    }
}

void CMenuBar::actionEvent(QActionEvent* event) {
    QMenuBar::actionEvent(event);
    if (event->type() != QEvent::ActionAdded) return;
    QMenu* menu = event->action()->menu();
    // The property marks a menu that is already connected, so an action removed and added again
    // does not get its handlers twice.
    if (!menu || menu->property("menuBarWatched").toBool()) return;
    menu->setProperty("menuBarWatched", true);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { OnMenuShown(menu); });
    connect(menu, &QMenu::aboutToHide, this, [this, menu] { OnMenuHidden(menu); });
}

// Reached however the drop-down was opened. It finds the button by its menu and makes it hot, so a
// menu opened by mouse can be continued with Left and Right.
void CMenuBar::OnMenuShown(QMenu* menu) {
    for (int i = 0; i < ButtonCount(); ++i) {
        if (ButtonAction(i)->menu() != menu) continue;
        if (m_nTracking == kTrackNone) m_pFocusBefore = QApplication::focusWidget();
        m_pOpenMenu = menu;
        m_bEscapePressed = false;
        SetTracking(kTrackPopup, i);
        // The window list follows the document windows; the refill deletes the old entries, so
        // it runs after the look-up, not inside it.
        const QList<QAction*> items = menu->actions();
        const bool windowList = std::any_of(items.begin(), items.end(), [](const QAction* a) {
            return a->property(CCommandRouter::kCommandIdProperty).toInt() == 57650;
        });
        if (windowList) FillWindowMenu(menu, m_pMdiArea);
        return;
    }
}

// A late signal from a menu that is no longer the open one is ignored.
void CMenuBar::OnMenuHidden(QMenu* menu) {
    if (menu != m_pOpenMenu) return;
    m_pOpenMenu = nullptr;
    const int hot = m_nHot;
    // Left, Right and the mouse open the next drop-down right after this one closes.
    QTimer::singleShot(0, this, [this, hot] {
        // Another drop-down has opened in the meantime and OnMenuShown has already set the state;
        // resetting it here would end tracking under an open menu.
        if (m_pOpenMenu) return;
        if (m_bEscapePressed) SetTracking(kTrackButton, hot);
        else SetTracking(kTrackNone, -1);
        m_bEscapePressed = false;
    });
}

// Returns true once the event has been sent, whether or not the widget showed a menu. With
// `anyway` and no item, the menu is placed at the text cursor, or failing that at the middle of
// the widget.
bool CMenuBar::OpenKeyboardContextMenu(QWidget* widget, Qt::KeyboardModifiers modifiers, bool anyway) {
    if (!widget) return false;
    std::optional<QPoint> at = ItemMenuPoint(widget);
    if (!at && !anyway) return false;
    if (!at) {
        const QRect caret = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        at = caret.isValid() ? caret.center() : widget->rect().center();
    }
    // While this is set, eventFilter lets the event sent below pass; otherwise it would take it
    // for a new request and place it again.
    const QScopedValueRollback placing(m_bPlacingContextMenu, true);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, *at, widget->mapToGlobal(*at), modifiers);
    QApplication::sendEvent(widget, &event);
    return true;
}

bool CMenuBar::IsFrameOrItsFloatingBar(const QWidget* widget) const {
    const QWidget* window = widget->window();
    return window == m_pFrame || (qobject_cast<const QDockWidget*>(window) && window->parentWidget() == m_pFrame);
}

// With `override` set the method only answers whether the bar wants the key, and opens, moves or
// beeps nothing; the press that follows does the work. Both passes must agree, or a shortcut could
// fire on a key the bar uses, or a claimed key would do nothing.
bool CMenuBar::TranslateFrameKey(QKeyEvent* e, bool override) {
    if (IsContextMenuKey(e) && m_nTracking == kTrackNone) {
        if (e->type() == QEvent::KeyRelease) return false;
        if (e->type() == QEvent::KeyPress && !override)
            OpenKeyboardContextMenu(QApplication::focusWidget(), e->modifiers(), true);
        return true;
    }
    if (IsMenuKey(e)) {
        if (e->type() == QEvent::KeyPress) {
            m_bMenuKeyDown = true;
        } else if (e->type() == QEvent::KeyRelease && !e->isAutoRepeat()) {
            // The menu key acts on release, and only if nothing came between. Alt down, Alt up
            // enters button mode, and a second time leaves it; with Alt+F the F clears the flag,
            // so letting go of Alt does not toggle the mode.
            if (m_bMenuKeyDown && m_nTracking != kTrackPopup) {
                if (m_nTracking == kTrackNone) {
                    m_pFocusBefore = QApplication::focusWidget();
                    SetTracking(kTrackButton, 0);
                } else {
                    SetTracking(kTrackNone, -1);
                }
            }
            m_bMenuKeyDown = false;
        }
        return true;
    }
    if (e->type() == QEvent::KeyRelease) return false;
    m_bMenuKeyDown = false;
    const QChar c = KeyChar(e);
    // Ctrl together with Alt is left out, because AltGr is reported that way on Windows and must
    // still type characters.
    const bool alt = (e->modifiers() & Qt::AltModifier) && !(e->modifiers() & Qt::ControlModifier);
    if (!c.isNull() && (alt || m_nTracking == kTrackButton)) {
        const int index = MapAccelerator(c);
        if (index >= 0) {
            if (!override) TrackPopup(index);
            return true;
        }
        // In button mode an unknown letter is swallowed so that it does not end up in the
        // document; with Alt outside that mode it passes on and may be a shortcut elsewhere.
        if (m_nTracking == kTrackButton) {
            if (!override) QApplication::beep();
            return true;
        }
        return false;
    }
    if (m_nTracking != kTrackButton) return false;
    const int count = ButtonCount();
    switch (e->key()) {
        case Qt::Key_Escape:
            if (!override) SetTracking(kTrackNone, -1);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            // Adding count - 1 steps back without a negative remainder: with 5 buttons, Left from
            // 0 gives 4 % 5 = 4, and Right from 4 gives 5 % 5 = 0. The test of count avoids a
            // division by zero.
            if (!override && count > 0)
                SetTracking(kTrackButton, (m_nHot + (e->key() == Qt::Key_Left ? count - 1 : 1)) % count);
            return true;
        case Qt::Key_Space:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (!override) TrackPopup(m_nHot);
            return true;
        default:
            // Any other key ends button mode and goes where it was going.
            if (!override) SetTracking(kTrackNone, -1);
            return false;
    }
}

// A press on the title of the open drop-down closes it. Left to the bar, the press would count
// as held, and the move the window system sends when the menu lets the mouse go would open it
// again.
bool CMenuBar::ClosesOpenMenu(const QMouseEvent* e) {
    QAction* open = ButtonAction(m_nHot);
    if (e->button() != Qt::LeftButton || !open || open->menu() != m_pOpenMenu) return false;
    // The event may have been delivered to the menu, so its global position is mapped to the bar
    // and not its local one used.
    if (!actionGeometry(open).contains(mapFromGlobal(e->globalPosition().toPoint()))) return false;
    // Stops the toolkit from sending the closing press once more to the widget under the menu,
    // which here is the bar.
    m_pOpenMenu->setAttribute(Qt::WA_NoMouseReplay);
    m_pOpenMenu->hide();
    return true;
}

bool CMenuBar::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ContextMenu && !m_bPlacingContextMenu) {
        // The Menu key's menu comes at the mouse pointer or the view's corner: a list's or tree's
        // opens at its current item instead.
        auto* menu = static_cast<QContextMenuEvent*>(event);
        auto* widget = FilteredCast<QWidget>(watched);
        if (menu->reason() != QContextMenuEvent::Keyboard || !widget || !IsFrameOrItsFloatingBar(widget)) return false;
        const std::optional<QPoint> at = ItemMenuPoint(widget);
        // If the event already points at the item there is nothing to correct, and it goes on
        // unchanged.
        if (!at || *at == menu->pos()) return false;
        return OpenKeyboardContextMenu(widget, menu->modifiers(), false);
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride &&
        type != QEvent::MouseButtonPress) {
        // Every event of the program passes here; the toolkit's bar needs to see those of its
        // window and its corner widgets only (the keys it would watch elsewhere never reach it).
        if (watched != window() && watched != cornerWidget(Qt::TopLeftCorner) && watched != cornerWidget(Qt::TopRightCorner))
            return false;
        return QMenuBar::eventFilter(watched, event);
    }
    auto* widget = FilteredCast<QWidget>(watched);
    if (!widget) return false;
    if (type == QEvent::KeyPress && widget == m_pOpenMenu) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only noted here; the menu still gets the key and closes itself, and OnMenuHidden then
        // reads the flag to return to button mode.
        if (key == Qt::Key_Escape) m_bEscapePressed = true;
        // Left, and Right unless the selected item opens a sub-menu, move to the neighbouring
        // drop-down (a sub-menu's keys go to the sub-menu itself).
        const QAction* selected = m_pOpenMenu->activeAction();
        const int count = ButtonCount();
        if ((key == Qt::Key_Left || (key == Qt::Key_Right && !(selected && selected->menu()))) && count > 0 &&
            m_nHot >= 0) {
            const int next = (m_nHot + (key == Qt::Key_Left ? count - 1 : 1)) % count;
            // The old menu is hidden first, so that its hide signal still finds it as the open
            // one; TrackPopup then sets the new one before the delayed reset runs.
            m_pOpenMenu->hide();
            TrackPopup(next);
            return true;
        }
    }
    // While a drop-down is open it receives presses made outside it too, so a press on the bar can
    // arrive addressed to either widget.
    if (type == QEvent::MouseButtonPress && m_pOpenMenu && (widget == m_pOpenMenu || widget == this) &&
        ClosesOpenMenu(static_cast<QMouseEvent*>(event)))
        return true;
    if (!isVisible() || IsBeneathRunningDialog(widget)) return false;
    // In a floating bar only Shift+F10 is the frame's: the menu keys stay with that window.
    if (widget->window() != m_pFrame &&
        (type == QEvent::MouseButtonPress || !IsContextMenuKey(static_cast<QKeyEvent*>(event)) || !IsFrameOrItsFloatingBar(widget)))
        return false;
    if (type == QEvent::MouseButtonPress) {
        m_bMenuKeyDown = false;  // Alt with a click is no menu key
        // A click elsewhere ends button mode but is not consumed, so it still reaches its target.
        if (m_nTracking == kTrackButton && widget != this) SetTracking(kTrackNone, -1);
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // Accepting the override makes the toolkit deliver the key as an ordinary press instead of
        // triggering a shortcut; that press comes back through the last line below.
        if (!TranslateFrameKey(key, true)) return false;
        event->accept();
        return true;
    }
    return TranslateFrameKey(key, false);
}

void CMenuBar::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenuBar::initStyleOption(option, action);
    // In button mode no menu is open and the toolkit knows of no active item, so the hot button's
    // highlight is added here.
    if (m_nTracking == kTrackButton && action == ButtonAction(m_nHot))
        option->state |= QStyle::State_Selected | QStyle::State_Sunken;
}

// ---------------------------------------------------------------------------------------------
// Document windows

void CMenuBar::SetMdiArea(QMdiArea* area) {
    m_pMdiArea = area;
    // The window passed by the signal is not used; UpdateMdiButtons asks the area itself, which
    // also covers the case that none is active.
    if (area) connect(area, &QMdiArea::subWindowActivated, this, [this] { UpdateMdiButtons(); });
}

QMdiArea* CMenuBar::MdiArea() const { return m_pMdiArea; }

QMdiSubWindow* CMenuBar::ActiveChild() const { return m_pMdiArea ? m_pMdiArea->activeSubWindow() : nullptr; }

void CMenuBar::UpdateMdiButtons() {
    QMdiSubWindow* child = ActiveChild();
    // Set as soon as a window is seen active, even when not maximised, so the style is in place
    // before it is maximised.
    if (child && child->style() != MaximizedChildStyle()) child->setStyle(MaximizedChildStyle());
    const bool maximized = child && child->isMaximized();
    // m_pMaximized is null unless a window is maximised. Switching between two maximised windows
    // therefore gets past this test, and the icon is repainted for the new one.
    if (maximized == m_bChildMaximized && child == m_pMaximized) return;
    m_bChildMaximized = maximized;
    m_pMaximized = maximized ? child : nullptr;
    if (maximized) {
        setCornerWidget(m_pIcon, Qt::TopLeftCorner);
        setCornerWidget(m_pButtons, Qt::TopRightCorner);
        m_pIcon->show();
        m_pButtons->show();
        m_pIcon->update();
    } else {
        setCornerWidget(nullptr, Qt::TopLeftCorner);
        setCornerWidget(nullptr, Qt::TopRightCorner);
        m_pIcon->hide();
        m_pButtons->hide();
    }
    updateGeometry();
    update();
}

// The bottom of a QRect is its last row, so one more is added: an item at y 20 and 16 high ends at
// row 35, and its menu opens at row 36.
QPoint CMenuBar::GetPopupPosition(const QRect& item) { return item.bottomLeft() + QPoint(0, 1); }

void ActivateChildFrame(QMdiSubWindow* frame) {
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (!area) return;
    if (frame->isMinimized()) {
        frame->showNormal();
        g_bDocWindowsChanged = true;
    }
    area->setActiveSubWindow(frame);
}

void FillWindowMenu(QMenu* menu, QMdiArea* area) {
    if (!menu) return;
    // The loop walks a copy, since removing actions changes the menu's own list. Only marked
    // entries go, the separator among them; the menu's fixed commands stay.
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QAction* a = items[i];
        if (a->property("mdiChild").toBool()) {
            menu->removeAction(a);
            delete a;
        }
    }
    if (!area) return;
    // In the order they were opened: a window keeps its number whichever one is active.
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::CreationOrder);
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        // The separator comes with the first window, so an area without windows leaves no stray
        // line at the end of the menu.
        if (n == 0) {
            QAction* sep = menu->addSeparator();
            sep->setProperty("mdiChild", true);
        }
        // Only 1 to 9 are keys: "&10" would share the key 1 with the first window, and the menu
        // would then only move between them instead of choosing one.
        const QString number = n < 9 ? QStringLiteral("&%1").arg(n + 1) : QString::number(n + 1);
        auto* a = new QAction(number + QStringLiteral("  ") + MenuItemName(orv::FromWindowTitle(w->windowTitle())), menu);
        a->setProperty("mdiChild", true);
        a->setProperty("mdiChildId", kFirstMdiChildId + n);
        a->setCheckable(true);
        a->setChecked(w == area->activeSubWindow());
        // The window may be closed before the entry is chosen; the guarded pointer is then null
        // and the entry does nothing.
        QPointer<QMdiSubWindow> target(w);
        QObject::connect(a, &QAction::triggered, area, [target] {
            if (target) ActivateChildFrame(target);
        });
        menu->addAction(a);
        ++n;
    }
}
