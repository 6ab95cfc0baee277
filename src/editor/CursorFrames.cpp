/*
 * Builds the two cursor frame windows, their toolbars, list bars and titles. OnCreateFrame puts a
 * client widget into the frame, moves the view into it and lays out the toolbar and the list bar
 * around the view; the client paints the border and the strip from the positions the layout gave.
 * The show and side methods later change those same widgets, so they do nothing until
 * OnCreateFrame has made them. Both kinds of frame share the title function and the following of a
 * container's rename.
 */
#include "editor/CursorFrames.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QPainter>
#include <QStyle>
#include <QToolBar>

#include "settings/AppSettings.h"
#include "bars/CommandActions.h"
#include "app/ShellView.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorView.h"
#include "editor/EditorStrings.h"
#include "editor/FormatListBars.h"
#include "platform/QtConvert.h"
#include "ui/IsolatedName.h"
#include "util/Texts.h"

namespace {

std::string S(const QString& s) { return orv::ToStdString(s); }

// The frame's client: toolbar above, the view in a painted border, the list bar beside it; a
// coloured strip marks the side of the list.
class CCursorFrameClient : public QWidget {
public:
    QWidget* m_pView = nullptr;
    QWidget* m_pBar = nullptr;
    int m_nStripSide = 0;  // 0 left, 1 right, 2 bottom

protected:
    void paintEvent(QPaintEvent*) override {
        // OnCreateFrame sets the pointers after the client is made, so a paint without a view
        // draws nothing.
        if (!m_pView) return;
        QPainter p(this);
        const QRect v = m_pView->geometry();
        p.setPen(palette().color(QPalette::Base));
        // drawRect paints one pixel beyond the rectangle's right and bottom. For a view over the
        // columns 10 to 109 this line falls on 9 and 110 and the grey one below on 8 and 111,
        // which is why the layouts leave a margin of 2 around the view.
        p.drawRect(v.adjusted(-1, -1, 0, 0));
        p.setPen(QColor(0x78, 0x7C, 0x87));
        p.drawRect(v.adjusted(-2, -2, 1, 1));
        if (!m_pBar || !m_pBar->isVisible()) return;
        // The strip lies over the grey line on the side of the list: in the same example column 8
        // for a list on the left and 111 for one on the right. A hidden bar leaves the border grey
        // all round.
        const QRect g = v.adjusted(-1, -1, 1, 1);
        const QColor strip(0x96, 0xB4, 0xD2);
        if (m_nStripSide == 0) p.fillRect(QRect(g.left() - 1, g.top(), 1, g.height()), strip);
        if (m_nStripSide == 1) p.fillRect(QRect(g.right() + 1, g.top(), 1, g.height()), strip);
        if (m_nStripSide == 2) p.fillRect(QRect(g.left(), g.bottom() + 1, g.width(), 1), strip);
    }
};

// The frame toolbar; the static frame's combo box takes the place of the sixth item.
QToolBar* MakeLocalToolBar(int resourceId, QWidget* parent, QComboBox* combo, CCommandRouter& router) {
    QToolBar* bar = MakeFrameToolBar(resourceId, parent, router);
    const QList<QAction*> items = bar->actions();
    if (combo && items.size() > 5) {
        // The combo goes in before the sixth item while that item still marks the place; only then
        // is the item removed.
        bar->insertWidget(items[5], combo);
        bar->removeAction(items[5]);
    }
    return bar;
}

CCursorFrameClient* MakeClient(CVantrelMDI* frame, CView* view) {
    auto* client = new CCursorFrameClient;
    client->m_pView = view;
    // The frame takes ownership of the client here. The view is only noted and stays where it is
    // until OnCreateFrame gives it the client as parent.
    frame->setWidget(client);
    return client;
}

// A linked cursor's title follows a rename of its item in the container (made while another
// window was active) when its window becomes the active one again; its save does the same.
void FollowContainerOnActivation(CVantrelMDI* frame) {
    QObject::connect(frame, &QMdiSubWindow::windowStateChanged, frame,
                     [frame](Qt::WindowStates before, Qt::WindowStates now) {
                         // Only the step from inactive to active counts, so other state changes of
                         // an active window do not ask the container again. The document is looked
                         // up at that moment, not when the connection is made.
                         if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                             if (auto* doc = dynamic_cast<CCursorDoc*>(frame->GetActiveDocument()))
                                 doc->FollowContainerName();
                     });
}

}  // namespace

// Sides up to 32 give 0, up to 48 give 1 and anything larger 2; FitToFrameSize turns each step
// into 16 pixels of bar height.
int FrameSizeMode(int largerSide) { return largerSide <= 32 ? 0 : largerSide <= 48 ? 1 : 2; }

QString CursorFrameTitle(const CDocument* document, bool animated) {
    const auto* doc = dynamic_cast<const CCursorDoc*>(document);
    // Another kind of document keeps its own title, and no document gives an empty one.
    if (!doc) return document ? document->GetTitle() : QString();
    // Names isolated for direction: the size and the words after them keep their order.
    const QString title = orv::ui::IsolatedName(doc->GetTitle().isEmpty() ? editor::Text(55916) : doc->GetTitle());
    const bool librarian = doc->m_bInLibrarian;
    // Either a container window or an item name is enough. This case is tested before the
    // librarian one, so a document that is both shows its source title and not the librarian
    // folder.
    const bool container = doc->m_pContainerWnd || !doc->m_strItemName.isEmpty();
    const std::string c = S(orv::ui::IsolatedName(doc->GetSourceTitle())), folder = S(orv::ui::IsolatedName(doc->m_strLibrarianFolder));
    if (!animated) {
        if (container) return editor::Text(librarian ? 55278 : 55276, {S(title), c});
        if (librarian) return editor::Text(55277, {S(title), folder});
        return editor::Text(55275, {S(title)});
    }
    // These values stand in the title of an animated cursor that has no first frame.
    int w = 32, h = 32, bits = 32;
    if (const CCursorObject* f = doc->GetImage(0)) w = f->m_nWidth, h = f->m_nHeight, bits = f->GetNameDepth();
    const std::string depth = GetColorDepthName(bits);
    if (container) return editor::Text(librarian ? 55291 : 55288, {S(title), w, h, depth, c});
    if (librarian) return editor::Text(55290, {S(title), w, h, depth, folder});
    return editor::Text(55282, {S(title), w, h, depth});
}

// ---------------------------------------------------------------------------------------------

CCursorDocMDI::CCursorDocMDI() {
    m_nToolbarResource = 102;
    m_pShowToolbarSetting = &g_settings.ShowIcoToolBar;
    m_nViewMargin = 2;
    FollowContainerOnActivation(this);
}

void CCursorDocMDI::OnCreateFrame() {
    CView* view = GetActiveView();
    // The toolbar pointer marks a frame that is already built, so a second call changes nothing;
    // without a view nothing is built either.
    if (!view || m_pToolBar) return;
    CCursorFrameClient* client = MakeClient(this, view);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_pFormatCombo = new QComboBox;
    m_pFormatCombo->setObjectName(QStringLiteral("FormatCombo"));
    m_pFormatCombo->setProperty("ctrlId", 33236);
    m_pFormatCombo->setMinimumWidth(130);
    m_pFormatCombo->setFocusPolicy(Qt::TabFocus);
    m_pToolBar = MakeLocalToolBar(102, client, m_pFormatCombo, ToolBarRouter());
    column->addWidget(m_pToolBar);
    m_pRow = new QHBoxLayout;
    m_pRow->setContentsMargins(2, 2, 2, 2);
    m_pRow->setSpacing(4);
    column->addLayout(m_pRow, 1);
    m_pFormatBar = new QWidget;
    m_pFormatBar->setObjectName(QStringLiteral("FormatBar"));
    m_pFormatBar->setProperty("ctrlId", 59405);
    m_pFormatBar->setFixedWidth(115);
    auto* barLayout = new QVBoxLayout(m_pFormatBar);
    barLayout->setContentsMargins(2, 2, 1, 2);
    m_pFormatList = new CIconFormatListBox(m_pFormatBar);
    barLayout->addWidget(m_pFormatList);
    client->m_pBar = m_pFormatBar;
    // Setting a new parent hides a widget in Qt, so the view needs the show() further down.
    view->setParent(client);
    m_bFormatBarLeft = g_settings.PosIcoFormatBar == 0;
    client->m_nStripSide = m_bFormatBarLeft ? 0 : 1;
    // The order of adding decides the side: the bar goes in before the view for the left and after
    // it for the right. The view alone gets the stretch, as the bar's width is fixed.
    if (m_bFormatBarLeft) m_pRow->addWidget(m_pFormatBar);
    m_pRow->addWidget(view, 1);
    if (!m_bFormatBarLeft) m_pRow->addWidget(m_pFormatBar);
    m_pToolBar->setVisible(g_settings.ShowIcoToolBar != 0);
    m_pFormatBar->setVisible(g_settings.ShowIcoFormatBar != 0);
    view->show();
    // Connected last, so changes to the combo box during the set-up do not reach the view.
    QObject::connect(m_pFormatCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (auto* v = dynamic_cast<CCursorView*>(GetActiveView())) v->OnListSelectionChanged();
    });
}

// isHidden tells whether the bar itself was switched off; isVisible would also be false while the
// frame around it is not shown.
bool CCursorDocMDI::IsFormatBarVisible() const { return m_pFormatBar && !m_pFormatBar->isHidden(); }

void CCursorDocMDI::ShowFormatBar(bool show) {
    if (!m_pFormatBar) return;
    m_pFormatBar->setVisible(show);
    // The strip beside the bar is painted by the client, so the client has to repaint too.
    if (QWidget* w = widget()) w->update();
}

void CCursorDocMDI::SetFormatBarSide(bool left) {
    if (!m_pFormatBar || !m_pRow || left == m_bFormatBarLeft) return;
    m_bFormatBarLeft = left;
    m_pRow->removeWidget(m_pFormatBar);
    // The count is taken after the removal: only the view is left, so the right side inserts at 1
    // and the left at 0.
    m_pRow->insertWidget(left ? 0 : m_pRow->count(), m_pFormatBar);
    if (auto* client = dynamic_cast<CCursorFrameClient*>(widget())) {
        client->m_nStripSide = left ? 0 : 1;
        client->update();
    }
}

void CCursorDocMDI::ShowLocalToolBar(bool show) {
    if (m_pToolBar) m_pToolBar->setVisible(show);
}

void CCursorDocMDI::UpdateTitle() {
    if (CDocument* doc = GetActiveDocument()) setWindowTitle(orv::ToWindowTitle(CursorFrameTitle(doc, false)));
}

// ---------------------------------------------------------------------------------------------

CAniDocMDI::CAniDocMDI() {
    m_nToolbarResource = 103;
    m_pShowToolbarSetting = &g_settings.ShowIcoToolBar;
    m_nViewMargin = 2;
    FollowContainerOnActivation(this);
}

void CAniDocMDI::OnCreateFrame() {
    CView* view = GetActiveView();
    if (!view || m_pToolBar) return;
    CCursorFrameClient* client = MakeClient(this, view);
    // The frame list lies below the view, so the strip goes along the bottom edge.
    client->m_nStripSide = 2;
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_pToolBar = MakeLocalToolBar(103, client, nullptr, ToolBarRouter());
    column->addWidget(m_pToolBar);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(2, 2, 2, 2);
    inner->setSpacing(4);
    column->addLayout(inner, 1);
    view->setParent(client);
    inner->addWidget(view, 1);
    m_pFrameBar = new QWidget;
    m_pFrameBar->setObjectName(QStringLiteral("FrameBar"));
    m_pFrameBar->setProperty("ctrlId", 59405);
    auto* barLayout = new QVBoxLayout(m_pFrameBar);
    barLayout->setContentsMargins(2, 1, 2, 2);
    m_pFrameList = new CAniFrameListBox(m_pFrameBar);
    barLayout->addWidget(m_pFrameList);
    inner->addWidget(m_pFrameBar);
    client->m_pBar = m_pFrameBar;
    m_pToolBar->setVisible(g_settings.ShowIcoToolBar != 0);
    view->show();
    // Called once the list and its bar exist, since it sets the size mode of the one and the
    // height of the other.
    FitToFrameSize();
}

void CAniDocMDI::FitToFrameSize() {
    if (!m_pFrameList) return;
    // Without a cursor document or a first frame the side stays 32, which gives mode 0.
    int side = 32;
    if (auto* doc = dynamic_cast<CCursorDoc*>(GetActiveDocument()))
        if (const CCursorObject* f = doc->GetImage(0)) side = std::max(f->m_nWidth, f->m_nHeight);
    const int mode = FrameSizeMode(side);
    m_pFrameList->SetSizeMode(mode);
    const int scroll = std::max(style()->pixelMetric(QStyle::PM_ScrollBarExtent), 16);
    // A first frame of 48 by 32 has side 48 and mode 1, so a scroll bar of 17 pixels gives 17 + 76
    // + 16 = 109. A style with a thinner scroll bar is counted as 16.
    m_pFrameBar->setFixedHeight(scroll + 76 + 16 * mode);
}

void CAniDocMDI::ShowLocalToolBar(bool show) {
    if (m_pToolBar) m_pToolBar->setVisible(show);
}

void CAniDocMDI::UpdateTitle() {
    if (CDocument* doc = GetActiveDocument()) setWindowTitle(orv::ToWindowTitle(CursorFrameTitle(doc, true)));
}
