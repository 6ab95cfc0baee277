/*
 * Gives popup menus a drawn look and rebuilds the menus whose items change at run time. One shared
 * style object measures and paints the rows: item text is split into its parts, and backgrounds
 * are cut from a single picture sheet whose pieces are fixed in size, so sizing and painting must
 * agree on the row heights 22 and 26. Menus get the style by an explicit recursive conversion,
 * which works only after installation, or from an application-wide event filter when they are
 * shown. Editor and favorites lists are recognised by the command id of their first item and
 * refilled in place.
 */
#include "app/OwnerDrawMenu.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionMenuItem>

#include "settings/AppGlobals.h"
#include "bars/CommandActions.h"
#include "desktop/ExternalEditors.h"
#include "bars/Favorites.h"
#include "bars/PopupMenus.h"
#include "platform/CommandRouter.h"
#include "ui/FilteredCast.h"
#include "ui/ScreenInfo.h"
#include "ui/ToolBarEx.h"
#include "ui/UiResources.h"
#include "bars/MenuResource.h"

namespace {

QPointer<COwnerDrawMenuStyle> g_menuStyle;
bool g_bOwnerDrawInstalled = false;

// Falls back to 96 while no positive screen resolution is known.
int Dpi() { return g_nScreenDpiX > 0 ? g_nScreenDpiX : 96; }
bool LargeDpi() { return Dpi() >= 120; }
// Scales from 96 dpi, rounding to the nearest pixel: 50 at 120 dpi is (6000 + 48) / 96 = 63.
int MulDiv96(int value, int dpi) { return (value * dpi + 48) / 96; }

// Returns 0 for a null action and for one whose id property is missing or not a number.
int CommandOf(const QAction* a) {
    bool ok = false;
    const int id = a ? a->property(CCommandRouter::kCommandIdProperty).toInt(&ok) : 0;
    return ok ? id : 0;
}

// The resources must be initialised before the first call loads the picture, because the static
// keeps whatever that first load returned.
const QImage& NewBadge() {
    InitShellBarsResources();
    static const QImage badge = orv::ui::LoadPngPicture(QStringLiteral("NEW"));
    return badge;
}

// Copies a piece of the sheet unscaled. A missing sheet or an empty size draws nothing, so callers
// may pass widths that a narrow row has made negative.
void Blit(QPainter* p, int dx, int dy, int sx, int sy, int w, int h) {
    const QImage& g = GetUiGraphics();
    if (g.isNull() || w <= 0 || h <= 0) return;
    p->drawImage(QRect(dx, dy, w, h), g, QRect(sx, sy, w, h));
}

// Repeats a piece from left to right only, cutting the last one to fit: 72 pixels with a 16 pixel
// piece give four whole pieces and one of 8.
void Tile(QPainter* p, const QRect& dst, int sx, int sy, int tw, int th) {
    for (int x = dst.left(); x < dst.left() + dst.width(); x += tw)
        Blit(p, x, dst.top(), sx, sy, std::min(tw, dst.left() + dst.width() - x), std::min(th, dst.height()));
}

}  // namespace

// Splits in a fixed order: leading marker, accelerator after the last tab, then second text after
// the last bar of what remains. "[NEW]*Open|Recent\tCtrl+O" gives badge and bold, text "Open",
// second "Recent" and accelerator "Ctrl+O". A leading "@" clears painted but stays in the text.
OwnerDrawText ParseOwnerDrawText(const QString& itemText) {
    OwnerDrawText t;
    QString s = itemText;
    if (s.startsWith(QLatin1Char('@'))) t.painted = false;
    // The longer marker is tested first; otherwise "[NEW]" would match and leave the star in the
    // text.
    if (s.startsWith(QStringLiteral("[NEW]*"))) {
        t.badge = t.bold = true;
        s = s.mid(6);
    } else if (s.startsWith(QStringLiteral("[NEW]"))) {
        t.badge = true;
        s = s.mid(5);
    } else if (s.startsWith(QLatin1Char('*'))) {
        t.bold = true;
        s = s.mid(1);
    }
    const qsizetype tab = s.lastIndexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        t.accelerator = s.mid(tab + 1);
        s.truncate(tab);
    }
    const qsizetype bar = s.lastIndexOf(QLatin1Char('|'));
    if (bar >= 0) {
        t.second = s.mid(bar + 1);
        s.truncate(bar);
    }
    t.text = s;
    return t;
}

// The width is clamped before scaling: a text of 120 at 120 dpi becomes 168, then 210. The heights
// are not scaled but switch at 120 dpi, to match the rows in the picture sheet.
QSize MeasureOwnerDrawItem(bool separator, int textWidth, int dpi) {
    if (separator) return {MulDiv96(50, dpi), 8};
    const int w = textWidth <= 0 ? 200 : std::clamp(textWidth + 48, 100, 500);
    return {MulDiv96(w, dpi), dpi >= 120 ? 26 : 22};
}

// Draws a black dot on opaque white, centred and 5 pixels across for odd sizes, 4 for even ones:
// at 13 the offset is 6 - 2 = 4, leaving 13 - 8 = 5.
QImage RadioMarkImage(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const int dx = w / 2 - 2, dy = h / 2 - 2;
    p.drawEllipse(QRectF(dx, dy, w - 2 * dx, h - 2 * dy));
    return image;
}

// ---------------------------------------------------------------------------------------------
// The style

int COwnerDrawMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_MenuHMargin || metric == PM_MenuVMargin) return 1;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize COwnerDrawMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                            const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // The same "@" test stands in drawControl, so that an item is sized and painted by the same
    // style.
    if (type != CT_MenuItem || !item || item->text.startsWith(QLatin1Char('@')))
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator) return MeasureOwnerDrawItem(true, 0, Dpi());
    // Bold items (the default one, "*") measure in the bold face they are drawn in.
    QFont font = widget ? widget->font() : QApplication::font();
    if (item->menuItemType == QStyleOptionMenuItem::DefaultItem || ParseOwnerDrawText(item->text).bold)
        font.setBold(true);
    const QFontMetrics fm(font);
    // The raw text is measured, with markers, accelerator and second text included. An empty text
    // passes 0, which selects the default width of 200.
    return MeasureOwnerDrawItem(false, item->text.isEmpty() ? 0 : fm.horizontalAdvance(item->text), Dpi());
}

void COwnerDrawMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item || item->text.startsWith(QLatin1Char('@'))) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRect r = item->rect;
    const int L = r.left(), T = r.top(), W = r.width(), R = r.left() + r.width();
    const bool large = LargeDpi();
    const int h = large ? 26 : 22;
    // Each way out below has to call restore, or the changed pen and font would leak into the next
    // item.
    painter->save();
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        Blit(painter, L, T, 97, 45, 28, 8);
        Tile(painter, QRect(L + 28, T, W - 28, 8), 125, 45, 16, 8);
        painter->restore();
        return;
    }
    const bool grayed = !(item->state & State_Enabled);
    const bool selected = (item->state & State_Selected) != 0;
    const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    const bool radio = item->checkType == QStyleOptionMenuItem::Exclusive;
    const int checkX = large ? 198 : 172;
    // The grayed check cell lies directly below the normal one, one row height down.
    const int checkY = grayed ? (large ? 26 : 22) : 0;
    // Background.
    if (selected && !grayed) {
        const int y = large ? 54 : 0;
        if (checked && !radio) Blit(painter, L, T, checkX, 0, 22, h);
        else Blit(painter, L, T, 97, y, 22, h);
        Blit(painter, L + 22, T, 119, y, 10, h);
        Tile(painter, QRect(L + 32, T, W - 40, h), 126, y, 16, h);
        // Drawn after the tiled middle because the two overlap by 2 pixels: in a row 200 wide the
        // middle ends at 191 and this end piece starts at 190.
        Blit(painter, L + W - 10, T, 151, y, 10, h);
    } else {
        if (checked && !radio) Blit(painter, L, T, checkX, checkY, 22, h);
        else Blit(painter, L, T, 97, 22, 22, h);
        Blit(painter, L + 22, T, 119, 22, 6, h);
        Tile(painter, QRect(L + 28, T, W - 28, h), 125, 22, 16, h);
    }
    if (checked && radio) {
        const QImage dot = RadioMarkImage(13, 13);
        painter->drawImage(QRect(L + 4, T + (h - 13) / 2, 13, 13), dot);
    }
    // The command's picture.
    const auto* menu = qobject_cast<const QMenu*>(widget);
    // The style option does not carry the action, so it is looked up by the middle of the row. A
    // widget that is no QMenu gets no picture.
    const QAction* action = menu ? menu->actionAt(r.center()) : nullptr;
    // A checked item shows its mark instead of the picture, since both use the same cell at the
    // left.
    if (!checked && action) {
        const QImage image = GetToolbarImage(GetCommandImageIndex(static_cast<uint32_t>(CommandOf(action))), grayed);
        if (!image.isNull()) painter->drawImage(QPoint(L + 3, T + 2), image);
    }
    // Texts.
    const OwnerDrawText t = ParseOwnerDrawText(item->text);
    QFont normal = item->font;
    QFont bold = normal;
    bold.setBold(true);
    const bool defaultItem = item->menuItemType == QStyleOptionMenuItem::DefaultItem;
    painter->setPen(grayed ? QColor(128, 128, 128) : QColor(Qt::black));
    QRect text(QPoint(L + 33, T + 3), QPoint(R - 5, r.bottom() - 2));
    if (t.badge) {
        if (!NewBadge().isNull()) painter->drawImage(QPoint(text.left(), text.top() + (large ? 2 : 0)), NewBadge());
        // The text moves over even when the badge picture could not be loaded.
        text.setLeft(text.left() + 40);
    }
    painter->setFont(t.bold || defaultItem ? bold : normal);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
    painter->drawText(text, flags, t.text);
    if (!t.accelerator.isEmpty()) {
        painter->setFont(bold);
        text.setRight(text.right() - 3);
        // Narrows the box to the accelerator's own column: a right edge of 190 and a width of 40
        // give 187 and then 141.
        text.setLeft(text.right() - QFontMetrics(bold).horizontalAdvance(t.accelerator) - 6);
        painter->drawText(text, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, t.accelerator);
    }
    if (!t.second.isEmpty()) {
        const QFontMetrics fm(painter->font());
        text.setRight(text.right() - 3);
        text.setLeft(text.right() - fm.horizontalAdvance(t.second) - 6);
        painter->drawText(text, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, t.second);
    }
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) Blit(painter, R - 20, T + h / 2 - 3, 165, 3, 4, 7);
    painter->restore();
}

// ---------------------------------------------------------------------------------------------
// Conversion and the rebuilt lists

COwnerDrawMenuStyle* OwnerDrawMenuStyle() {
    // The application owns the style, and the guarded pointer turns null when it is deleted.
    // Sharing one object lets callers detect a converted menu by comparing pointers.
    if (!g_menuStyle) {
        g_menuStyle = new COwnerDrawMenuStyle;
        g_menuStyle->setParent(qApp);
    }
    return g_menuStyle;
}

// Has to run before ConvertMenuToOwnerDraw, which does nothing until the flag is set. The
// application object must already exist, as it becomes the style's parent.
void InstallOwnerDrawMenus(QWidget*) {
    g_bOwnerDrawInstalled = true;
    OwnerDrawMenuStyle();
}

bool OwnerDrawMenusInstalled() { return g_bOwnerDrawInstalled; }

// Walks down through the submenus attached at the time of the call. A menu that already has the
// style is not given it again, but its submenus are still visited.
void ConvertMenuToOwnerDraw(QMenu* menu) {
    if (!menu || !g_bOwnerDrawInstalled) return;
    if (menu->style() != OwnerDrawMenuStyle()) menu->setStyle(OwnerDrawMenuStyle());
    for (QAction* a : menu->actions())
        if (a->menu() && a->menu() != menu) ConvertMenuToOwnerDraw(a->menu());
}

namespace {

void RebuildEditorList(QMenu* menu, int first) {
    CCommandActions* actions = GetCommandActions();
    FillEditorMenu(menu, first, [&](int id, const QString& text) {
        // Without the shared command actions the new action belongs to the menu, so the next
        // refill deletes it.
        QAction* a = actions ? actions->Action(id, text) : new QAction(text, menu);
        if (!actions) a->setProperty(CCommandRouter::kCommandIdProperty, id);
        a->setText(text);
        a->setEnabled(true);  // a new item, as the list is rebuilt after the update pass
        return a;
    });
}

}  // namespace

// Command ids follow the list positions, so the third editor gets first + 2, and `make` must
// return an action carrying the id it is given. Old items are all removed, but only those the menu
// owns are deleted; shared actions live on.
void FillEditorMenu(QMenu* menu, int first, const std::function<QAction*(int id, const QString& text)>& make) {
    for (QAction* a : menu->actions()) {
        menu->removeAction(a);
        if (a->parent() == menu) delete a;  // the last stand-in for an empty list
    }
    if (g_astrEditorNames.isEmpty()) {
        // The stand-in for an empty list is no command: no update pass enables it.
        auto* none = new QAction(QStringLiteral("(empty)"), menu);
        // Carries the first id although it is disabled, because RebuildDynamicMenu recognises the
        // list by its first item and could not refill it later otherwise.
        none->setProperty(CCommandRouter::kCommandIdProperty, first);
        none->setEnabled(false);
        menu->addAction(none);
        return;
    }
    for (int i = 0; i < g_astrEditorNames.size(); ++i) {
        QString text = MenuItemName(g_astrEditorNames[i] + QStringLiteral("..."));
        // The tab makes the drawing code show this as the accelerator; only the first editor has
        // it.
        if (i == 0) text += QStringLiteral("\tCtrl+Enter");
        menu->addAction(make(first + i, text));
    }
}

// The first item's id has to be read before refilling, which removes it. A menu whose first id
// matches none of the lists stays unchanged.
void RebuildDynamicMenu(QMenu* menu) {
    if (!menu) return;
    const QList<QAction*> items = menu->actions();
    const int first = items.isEmpty() ? 0 : CommandOf(items.first());
    if (first == 32892) {
        // Add, Modify, then the favorites.
        FillFavoritesMenu(menu, [menu](int id, const QString& text, const QString& shortcut) -> QAction* {
            if (CCommandActions* actions = GetCommandActions()) return actions->Action(id, text, shortcut);
            // This fallback item belongs to the menu and does not use the shortcut.
            auto* a = new QAction(text, menu);
            a->setProperty(CCommandRouter::kCommandIdProperty, id);
            return a;
        });
    } else if (first == kFirstOpenWithCommand) {
        RebuildEditorList(menu, kFirstOpenWithCommand);
    } else if (first == kFirstOpenItemWithCommand) {
        RebuildEditorList(menu, kFirstOpenItemWithCommand);
    }
}

// ---------------------------------------------------------------------------------------------
// The menu manager

CCoolMenuManager::CCoolMenuManager(QObject* parent) : QObject(parent) {}

CCoolMenuManager::~CCoolMenuManager() {
    Unhook();
    Destroy();
}

// Follows one frame at a time, and null only unhooks. The filter sits on the application because a
// menu's show event goes to the menu, not to the frame.
bool CCoolMenuManager::HookFrame(QWidget* frame) {
    Unhook();
    m_pFrame = frame;
    if (frame) qApp->installEventFilter(this);
    return true;
}

void CCoolMenuManager::Unhook() {
    if (m_pFrame) qApp->removeEventFilter(this);
    m_pFrame = nullptr;
}

// Zero entries take no image number, while a command already known still uses one up, keeping
// later buttons in step with their images. With firstImage 5, {10, 0, 11} maps 10 to 5 and 11 to
// 6, and the count becomes 7.
bool CCoolMenuManager::AddToolbar(const std::vector<int>& commands, int firstImage) {
    int n = firstImage;
    for (const int id : commands) {
        if (id == 0) continue;
        m_commandImages.emplace(id, n++);  // the first toolbar loaded wins
    }
    m_nImages = std::max(m_nImages, n);
    return true;
}

// Returns -1 for a command that no added toolbar contained.
int CCoolMenuManager::ImageOf(int command) const {
    const auto it = m_commandImages.find(command);
    return it == m_commandImages.end() ? -1 : it->second;
}

void CCoolMenuManager::Destroy() {
    m_commandImages.clear();
    m_nImages = 0;
}

// Styles a menu as it is shown if its parent widget lies in the hooked frame. The event is passed
// on in every case, so the menu still handles its own showing.
bool CCoolMenuManager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && m_pFrame) {
        auto* menu = FilteredCast<QMenu>(watched);
        if (menu && menu->parentWidget() && menu->parentWidget()->window() == m_pFrame) {
            if (m_bOwnerDraw && menu->style() != OwnerDrawMenuStyle()) menu->setStyle(OwnerDrawMenuStyle());
        }
    }
    return QObject::eventFilter(watched, event);
}
