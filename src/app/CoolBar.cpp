/*
 * Builds the main window's stacked tool bands, with the news button, its balloon and the news
 * menu. The bar arranges its bands in rows of boxes, paints one background behind them all and
 * relies on its style to keep the child bars from painting over it. Create has the bands made and
 * then shown or hidden by the settings. Changes of band visibility or bar height set a shared
 * flag, on which the document windows are rearranged later. The news functions read the headline
 * list and the set of unread numbers from global state.
 */
#include "app/CoolBar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QStyleOptionToolButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "bars/CommandActions.h"
#include "app/MainFrame.h"
#include "bars/MainToolbar.h"
#include "bars/MenuBar.h"
#include "network/NewsUpdater.h"
#include "bars/PopupMenus.h"
#include "platform/CommandRouter.h"
#include "ui/UiResources.h"
#include "util/NewsHeadlines.h"
#include "util/SystemFacts.h"
#include "util/Texts.h"
#include "bars/MenuResource.h"

// ---------------------------------------------------------------------------------------------
// Style of the bands' windows

void CCoolBarStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    // Skipping these panels leaves the child bars without a background, so the gradient painted by
    // CCoolBar shows through.
    if (element == PE_PanelMenuBar || element == PE_PanelToolBar || element == PE_FrameMenu) return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// Leaves out the empty areas of menu bar and toolbar and draws unselected menu titles as text
// only. Selected titles and all other controls go to the base style.
void CCoolBarStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    if (element == CE_MenuBarEmptyArea || element == CE_ToolBar) return;
    if (element == CE_MenuBarItem) {
        // Unselected items on the bar's own background.
        if (!(option->state & State_Selected)) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                // The option is const and belongs to the caller, so the transparent brushes go
                // into a copy.
                QStyleOptionMenuItem copy(*item);
                copy.palette.setBrush(QPalette::Window, Qt::transparent);
                copy.palette.setBrush(QPalette::Button, Qt::transparent);
                QProxyStyle::drawItemText(painter, copy.rect, Qt::AlignCenter | Qt::TextShowMnemonic, copy.palette,
                                          copy.state & State_Enabled, copy.text, QPalette::ButtonText);
                return;
            }
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

int CCoolBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const {
    // The menu bar runs its own Alt and F10 handling.
    if (hint == SH_MenuBar_AltKeyNavigation) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

// ---------------------------------------------------------------------------------------------
// The bar

CCoolBar::CCoolBar(QWidget* parent) : QWidget(parent), m_pStyle(new CCoolBarStyle) {
    setObjectName(QStringLiteral("CoolBar"));
    setProperty("ctrlId", kIdCoolBar);
    // A widget does not own the style set on it, so the bar takes it as a child and deletes it
    // with itself.
    m_pStyle->setParent(this);
    m_pRows = new QVBoxLayout(this);
    m_pRows->setContentsMargins(0, 0, 0, 0);
    m_pRows->setSpacing(0);
}

CCoolBar::~CCoolBar() = default;

// OnCreateBands reports success with 0, which becomes true here.
bool CCoolBar::Create() { return OnCreateBands() == 0; }

// Puts the child, after an optional label, into a box of its own and adds that to the current row.
// The first band opens a row even without breakBefore; later ones share it until a break is asked
// for. With stretch, both the child in its box and the box in its row take up spare width.
void CCoolBar::InsertBand(QWidget* child, QSize minChild, const QString& text, bool breakBefore, int id, bool stretch) {
    if (!m_pRow || breakBefore) {
        m_pRow = new QHBoxLayout;
        m_pRow->setContentsMargins(0, 0, 0, 0);
        m_pRow->setSpacing(0);
        m_pRows->addLayout(m_pRow);
    }
    auto* box = new QWidget(this);
    box->setProperty("ctrlId", id);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 2, 2, 2);
    layout->setSpacing(2);
    if (!text.isEmpty()) {
        auto* label = new QLabel(text, box);
        label->setStyle(m_pStyle);
        label->installEventFilter(this);
        layout->addWidget(label);
    }
    child->setParent(box);
    // The minimum can only grow: a child that already asks for a height of 30 keeps it when
    // minChild says 24, and a 0 leaves that dimension as it was.
    child->setMinimumSize(child->minimumSize().expandedTo(minChild));
    // Label, child and box are all watched, so that a right click on any of them reaches
    // eventFilter.
    child->installEventFilter(this);
    box->installEventFilter(this);
    layout->addWidget(child, stretch ? 1 : 0);
    m_pRow->addWidget(box, stretch ? 1 : 0);
    m_bands.push_back({id, box, child, breakBefore});
}

// Hides the whole box, label included. An id without a band changes nothing visible, but the flag
// is still set.
void CCoolBar::ShowBand(int id, bool show) {
    for (Band& b : m_bands)
        if (b.id == id) b.box->setVisible(show);
    // The document windows are rearranged on the next tick.
    g_bDocWindowsChanged = true;
    update();
}

// Asks for the box's own hidden state, not whether it is on screen, so a band counts as visible
// while the frame itself is still closed. An unknown id gives false.
bool CCoolBar::IsBandVisible(int id) const {
    for (const Band& b : m_bands)
        if (b.id == id) return !b.box->isHidden();
    return false;
}

bool CCoolBar::HasBand(int id) const {
    for (const Band& b : m_bands)
        if (b.id == id) return true;
    return false;
}

// Returns the widget given to InsertBand, not the box around it, or null for an unknown id.
QWidget* CCoolBar::BandChild(int id) const {
    for (const Band& b : m_bands)
        if (b.id == id) return b.child;
    return nullptr;
}

// The rectangles are in the bar's own coordinates, since the boxes are its direct children;
// paintEvent draws its separators from them.
std::vector<QRect> CCoolBar::BandRects() const {
    std::vector<QRect> rects;
    for (const Band& b : m_bands)
        if (!b.box->isHidden()) rects.push_back(b.box->geometry());
    return rects;
}

void CCoolBar::OnHeightChange() { g_bDocWindowsChanged = true; }

void CCoolBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A negative last height means that no size is known yet, so the first resize is only
    // recorded. Afterwards a change from 60 to 90 counts, while a change of width alone does not.
    if (m_nLastHeight >= 0 && height() != m_nLastHeight) OnHeightChange();
    m_nLastHeight = height();
}

void CCoolBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect client = rect();
    if (g_bVistaOrLater) {
        QLinearGradient top(0, 0, 0, 12);
        top.setColorAt(0, QColor(255, 255, 255));
        top.setColorAt(1, QColor(227, 232, 244));
        p.fillRect(QRect(0, 0, client.width(), 12), top);
        // Below the 12 rows of the gradient the colour is flat. The lower limit of 0 covers a bar
        // that is less than 12 high.
        p.fillRect(QRect(0, 12, client.width(), std::max(0, client.height() - 12)), QColor(219, 226, 245));
    } else {
        p.fillRect(client, QColor(236, 238, 246));
    }
    const QColor dark = g_bVistaOrLater ? QColor(170, 175, 182) : QColor(200, 205, 212);
    for (QRect band : BandRects()) {
        // Keeps the dark line visible when a band reaches below the bar's edge.
        band.setBottom(std::min(band.bottom(), client.bottom()));
        p.setPen(dark);
        p.drawLine(band.left(), band.bottom(), band.right(), band.bottom());
        p.setPen(Qt::white);
        p.drawLine(band.left(), band.top(), band.right(), band.top());
    }
}

// Opens the bar's context menu for the watched band widgets and consumes the event, so that a
// child does not show a menu of its own as well. Without a callback the event takes its normal
// way.
bool CCoolBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu && m_contextMenu) {
        m_contextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CCoolBar::contextMenuEvent(QContextMenuEvent* event) {
    if (m_contextMenu) m_contextMenu(event->globalPos());
}

// ---------------------------------------------------------------------------------------------
// News button and balloon

CNewsButton::CNewsButton(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("NewsButton"));
    setProperty(CCommandRouter::kCommandIdProperty, 56032);
    setAutoRaise(true);
    setIconSize(QSize(42, 18));
    // The arrow of a drop-down button; the menu itself is the frame's.
    setMenu(new QMenu(this));
    setPopupMode(QToolButton::MenuButtonPopup);
    SetImage(0);
}

// Cuts one cell of 42 by 18 pixels out of the picture strip, which is loaded on first use and then
// kept. Asking for the current image again does nothing.
void CNewsButton::SetImage(int image) {
    if (image == m_nImage) return;
    m_nImage = image;
    // Has to run before the strip is loaded, since the static below is filled only once.
    InitShellBarsResources();
    static const QImage strip = orv::ui::LoadPngPicture(QStringLiteral("RSS_TOOLBAR_RGBA"));
    // An index outside the strip leaves the old icon in place. In a strip 126 wide the cells 0 to
    // 2 exist; index 3 would need 168.
    if (strip.isNull() || (image + 1) * 42 > strip.width() || image < 0) return;
    setIcon(QIcon(QPixmap::fromImage(strip.copy(image * 42, 0, 42, 18))));
}

// Asks the style for the arrow's rectangle, because its place and width depend on the style in
// use.
bool CNewsButton::IsOnArrow(const QPoint& at) const {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this).contains(at);
}

// A press on the arrow does not reach the base class, so it neither counts as a click nor opens
// the empty menu that was set just to get the arrow. The button is shown pressed while the
// callback runs.
void CNewsButton::mousePressEvent(QMouseEvent* event) {
    // The arrow opens the menu; the button itself is a plain click (56032).
    if (event->button() == Qt::LeftButton && m_dropDown && IsOnArrow(event->position().toPoint())) {
        setDown(true);
        m_dropDown();
        setDown(false);
        return;
    }
    QToolButton::mousePressEvent(event);
}

CNewsBalloon::CNewsBalloon(QWidget* frame)
    : QWidget(frame, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("NewsBalloon"));
    // Lets the window behind show through around the rounded body and the tip.
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    m_strTitle = AppText(56030);
}

void CNewsBalloon::SetText(const QString& text) {
    m_strText = text;
    resize(sizeHint());
    update();
}

// Measures the text wrapped at 300 pixels and takes the widest of text, title plus 40 and 160,
// then adds margins. With a text of 100 and a title of 90 the width is 160 + 24 = 184. The 10 in
// the height is the strip for the tip above the body, so these numbers must stay in step with
// paintEvent.
QSize CNewsBalloon::sizeHint() const {
    const QFontMetrics fm(font());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fb(bold);
    const QRect text = fm.boundingRect(QRect(0, 0, 300, 1000), Qt::TextWordWrap, m_strText);
    const int w = std::max({text.width(), fb.horizontalAdvance(m_strTitle) + 40, 160}) + 24;
    return {w, 12 + 10 + fb.height() + 6 + text.height() + 12};
}

void CNewsBalloon::MoveTo(const QPoint& anchor) {
    const QSize s = sizeHint();
    resize(s);
    // paintEvent draws the tip 30 pixels from the right edge, so this puts it on the anchor: for a
    // width of 200 and an anchor at x 500 the window starts at 330, and 330 + 170 is 500 again.
    QPoint at(anchor.x() - s.width() + 30, anchor.y());
    if (const QScreen* screen = QGuiApplication::screenAt(anchor)) {
        const QRect area = screen->availableGeometry();
        // Keeping the balloon on the screen can move the tip away from the anchor. The inner max
        // keeps the upper limit from falling below the lower one, which std::clamp requires, when
        // the balloon is wider than the screen.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - s.width())));
    }
    move(at);
}

void CNewsBalloon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0.5, 10.5, width() - 1.0, height() - 11.0);
    QPainterPath path;
    path.addRoundedRect(body, 6, 6);
    QPolygonF tip;
    const double x = width() - 30;
    tip << QPointF(x - 8, 11) << QPointF(x, 0.5) << QPointF(x + 2, 11);
    path.addPolygon(tip);
    // Joins body and tip into one outline; otherwise the border would also be drawn along the edge
    // where they overlap.
    path = path.simplified();
    p.fillPath(path, QColor(255, 255, 225));
    p.setPen(QColor(118, 118, 118));
    p.drawPath(path);
    // Title with the information mark, then the close mark.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fb(bold);
    const QRect mark(10, 18, 16, 16);
    p.setBrush(QColor(40, 100, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(mark);
    p.setPen(Qt::white);
    p.setFont(bold);
    p.drawText(mark, Qt::AlignCenter, QStringLiteral("i"));
    p.setPen(Qt::black);
    p.drawText(QRect(32, 18, width() - 60, fb.height()), Qt::AlignLeft | Qt::AlignVCenter, m_strTitle);
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    const int cx = width() - 18, cy = 22;
    p.drawLine(cx, cy, cx + 7, cy + 7);
    p.drawLine(cx, cy + 7, cx + 7, cy);
    p.setFont(font());
    p.setPen(Qt::black);
    p.drawText(QRect(12, 18 + fb.height() + 6, width() - 24, height()), Qt::TextWordWrap, m_strText);
}

// A left release anywhere on the balloon, the close mark included, hides it first and then runs
// the callback.
void CNewsBalloon::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    hide();
    if (m_clicked) m_clicked();
}

// ---------------------------------------------------------------------------------------------
// The main window's bands

CMyCoolBar::CMyCoolBar(CMainFrame* frame, QWidget* recentBox) : CCoolBar(frame), m_pFrame(frame), m_pRecentBox(recentBox) {}

// Makes up to three rows: menu bar with news button, main toolbar, and the recent files if a box
// for them was given.
int CMyCoolBar::OnCreateBands() {
    // Menu bar and news button.
    m_pMenuBar = new CMenuBar(m_pFrame, this);
    m_pMenuBar->setStyle(BarStyle());
    m_pMenuBar->setAutoFillBackground(false);
    InsertBand(m_pMenuBar, QSize(29, m_pMenuBar->sizeHint().height()), {}, false, kBandMenuBar, true);

    m_pNewsToolBar = new QToolBar(this);
    m_pNewsToolBar->setObjectName(QStringLiteral("NewsToolbar"));
    m_pNewsToolBar->setProperty("ctrlId", 2001);
    m_pNewsToolBar->setStyle(BarStyle());
    m_pNewsToolBar->setIconSize(QSize(42, 18));
    m_pNewsButton = new CNewsButton(m_pNewsToolBar);
    m_pNewsToolBar->addWidget(m_pNewsButton);
    m_pNewsButton->SetImage(g_settings.RssNewsEnabled ? 0 : 2);
    InsertBand(m_pNewsToolBar, QSize(64, 26), {}, false, kBandNews);

    m_pMainToolBar = new CMainToolBar(this);
    m_pMainToolBar->setStyle(BarStyle());
    m_pMainToolBar->SetButtons(GetDefaultMainToolbarButtons(false));
    InsertBand(m_pMainToolBar, QSize(110, 0), {}, true, kBandMainToolbar, true);
    // Follows InsertBand, which passes a height of 0 for the toolbar, so the row's height is
    // settled here.
    ApplyCoolBarTextMode(g_settings.CoolBarText);

    if (m_pRecentBox) InsertBand(m_pRecentBox, QSize(180, 24), AppText(55691) + QLatin1Char(' '), true, kBandRecentlyUsed, true);

    // The settings are applied once the bands exist, as ShowBand only finds inserted ones. For the
    // recent files it finds nothing when there is no box.
    ShowBand(kBandNews, g_settings.ShowCoolBarRss != 0);
    ShowBand(kBandMainToolbar, g_settings.ShowCoolBarToolbar != 0);
    ShowBand(kBandRecentlyUsed, g_settings.ShowCoolBarRecents != 0);
    return 0;
}

// Mode 1 needs the taller row of 44 pixels; any other mode gets 30. Before the toolbar exists the
// call does nothing.
void CMyCoolBar::ApplyCoolBarTextMode(int mode) {
    if (!m_pMainToolBar) return;
    m_pMainToolBar->ApplyTextMode(mode);
    m_pMainToolBar->setMinimumHeight(mode == 1 ? 44 : 30);
}

void CMyCoolBar::RefreshCoolBarColours() {
    if (m_pMainToolBar) m_pMainToolBar->RebuildImages();
    update();
}

void CMyCoolBar::changeEvent(QEvent* event) {
    CCoolBar::changeEvent(event);
    // The toolbar's images are made again when the palette changes, so that they follow the new
    // colours.
    if (event->type() == QEvent::PaletteChange) RefreshCoolBarColours();
}

// ---------------------------------------------------------------------------------------------
// News menu

QString NewsMenuItemText(const QString& line) {
    const NewsHeadlineFields f = SplitNewsHeadline(line.toStdString());
    const auto number = static_cast<uint32_t>(NewsHeadlineNumber(f.number));
    QString text;
    if (g_adwUnreadNews.contains(number)) text += QStringLiteral("[NEW]");
    text += MenuItemName(QString::fromStdString(f.title));
    // The date goes on the right, behind the bar that closes a title holding one.
    if (!text.endsWith(QLatin1Char('|'))) text += QLatin1Char('|');
    text += QStringLiteral("    ") + QString::fromStdString(FormatLongDate(f.date, true));
    return text;
}

// Reworks the menu in place: removes one of two alternative entries, then puts the headlines
// between two separators after the first entry. It expects an unmodified menu, since another run
// would remove and insert again.
void BuildNewsMenu(QMenu* menu) {
    if (!menu) return;
    QList<QAction*> items = menu->actions();
    // Entry 1 goes when news are enabled, entry 2 when they are not; the other one stays and moves
    // to or keeps position 1.
    const qsizetype drop = g_settings.RssNewsEnabled ? 1 : 2;
    if (drop < items.size()) menu->removeAction(items[drop]);
    // The list is a snapshot, so it is read again after each change before an index is used.
    items = menu->actions();
    // With a null position Qt appends, so a menu of one entry gets its separator at the end.
    QAction* at = items.size() > 1 ? items[1] : nullptr;
    menu->insertSeparator(at);
    if (g_astrNewsHeadlines.isEmpty()) return;
    menu->insertSeparator(at);
    CCommandActions* actions = GetCommandActions();
    items = menu->actions();
    // The order is now first entry, separator, separator, remaining entry. Position 2 is the
    // second separator, and inserting each headline before it keeps them in list order between the
    // two.
    QAction* before = items.size() > 2 ? items[2] : nullptr;
    for (int i = 0; i < g_astrNewsHeadlines.size() && i < kNewsItemCount; ++i) {
        const QString text = NewsMenuItemText(g_astrNewsHeadlines[i]);
        // Ids follow the place in the list, so the third headline gets kNewsItemFirst + 2. Without
        // the shared actions a plain one is made, and it needs the id property set by hand.
        QAction* a = actions ? actions->Action(kNewsItemFirst + i, text) : new QAction(text, menu);
        if (!actions) a->setProperty(CCommandRouter::kCommandIdProperty, kNewsItemFirst + i);
        menu->insertAction(before, a);
    }
}
