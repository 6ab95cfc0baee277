/*
 * Gives document windows their frame behaviour: a local toolbar built from a table of command ids,
 * a caption composed from the document, and bookkeeping when a window is shown, activated, resized
 * or closed. Derived constructors fill in the toolbar id, show setting and margin; OnCreateFrame
 * reads them later and needs an active view by then. Caption changes run from OnUpdateFrameTitle
 * through the virtual UpdateTitle to the linked windows, and by way of changeEvent to the main
 * window's title. The cycle anchor and the creation counter are shared by all frames.
 */
#include "app/VantrelMDI.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <map>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "bars/CommandActions.h"
#include "app/MainFrame.h"
#include "app/ShellView.h"
#include "app/WindowArrangement.h"
#include "platform/Document.h"
#include "platform/QtConvert.h"
#include "ui/IsolatedName.h"
#include "platform/View.h"
#include "platform/core/StringTable.h"
#include "ui/DeferredIcon.h"
#include "ui/ToolBarEx.h"
#include "util/Texts.h"

// A plain pointer that does not follow the window's lifetime, which is why an accepted close and
// the destructor both reset it.
QWidget* g_pCycleAnchorFrame = nullptr;

namespace {

// Starts at 1, which leaves 0 for child frames of another class: CreationNumber in
// WindowArrangement.cpp gives them 0, so they sort before the numbered ones.
uint32_t g_nNextCreationNumber = 1;

std::string S(const QString& s) { return orv::ToStdString(s); }

QString Format(uint32_t id, std::initializer_list<orv::TextArg> args) {
    return orv::ToQString(orv::FormatText(orv::LoadString(id), args));
}

// Null both for a null document and for one that does not implement CShellDocInfo, so the result
// has to be tested before use.
CShellDocInfo* InfoOf(CDocument* doc) { return dynamic_cast<CShellDocInfo*>(doc); }

}  // namespace

// A frame's local toolbar: the skinned bar with the command images, no grip.
QToolBar* MakeFrameToolBar(int resourceId, QWidget* parent, CCommandRouter& router) {
    auto* bar = new CSkinnedToolBar(parent);
    bar->setObjectName(QStringLiteral("FrameToolBar%1").arg(resourceId));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setProperty("ctrlId", 0xE800);
    // An unknown resource id gives an empty list, and so an empty bar rather than a failure.
    for (const int id : FrameToolbarCommands(resourceId)) {
        if (id == 0) {
            bar->addSeparator();
        } else {
            QAction* action = NewCommandAction(id, bar);
            // Bound to the router the caller passes, so that the button takes its state from that
            // window's route and not from whichever window is active.
            router.bindAction(action);
            bar->addAction(action);
        }
    }
    return bar;
}

namespace {

// The frame's client: the toolbar, then the view inside its painted margin (image frames: a
// window-coloured line and a dark line around the view; browser frames: one dark line).
class CFrameClient : public QWidget {
public:
    explicit CFrameClient(int margin) : m_nMargin(margin) {}
    QWidget* m_pView = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_pView || m_nMargin == 0) return;
        QPainter p(this);
        // Read at paint time, so the lines follow the view wherever the layout has put it.
        const QRect view = m_pView->geometry();
        const QColor dark(120, 124, 135);
        if (m_nMargin >= 2) {
            p.setPen(palette().color(QPalette::Base));
            // A one-pixel pen draws a rectangle's outline one pixel beyond its right and bottom
            // edges, hence the uneven offsets. A view 100 pixels wide at x = 2 covers 2 to 101:
            // the inner outline runs from 1 to 102 and the outer one from 0 to 103, which together
            // fill a margin of 2.
            p.drawRect(view.adjusted(-1, -1, 0, 0));
            p.setPen(dark);
            p.drawRect(view.adjusted(-2, -2, 1, 1));
        } else {
            p.setPen(dark);
            p.drawRect(view.adjusted(-1, -1, 0, 0));
        }
    }

private:
    int m_nMargin;
};

}  // namespace

const std::vector<int>& FrameToolbarCommands(int resourceId) {
    // Built at the first call and constant afterwards, so the returned references stay valid while
    // the program runs.
    static const std::map<int, std::vector<int>> resources = {
        {102, {57603, 32770, 0,     57643, 57644, 0,     33024, 32844, 0,     32823, 33304, 33314,
               0,     33290, 33289, 33291, 0,     33347, 32934, 0,     33112, 0,     32900, 57609}},
        {103, {57603, 32770, 0,     57643, 57644, 0,     33378, 33379, 33380, 0,     32823, 33304,
               33314, 0,     33290, 33289, 33291, 0,     33347, 32934, 0,     33112, 0,     32900, 57609}},
        {104, {57603, 32770, 0,     33010, 32973, 33374, 0,     33124, 33199, 0,     32886, 33136, 32824, 0,
               33163, 33169, 33171, 33384, 33178, 0,     33165, 33173, 33175, 33167, 0,     32900, 57609}},
        {106, {57603, 32770, 0,     33010, 33385, 0,     32886, 33136, 0,     33163, 33169,
               33171, 33384, 33178, 0,     33165, 33173, 33175, 33167, 0,     32900, 57609}},
        {110, {32862, 33325, 0,     57603, 33389, 32770, 0,     32868, 32867, 33368, 0,
               57643, 57644, 57634, 0,     32863, 32864, 33400, 33401, 0,     32823, 33314,
               0,     32971, 32972, 0,     33112, 0,     32970, 32900, 57609}},
        {111, {32811, 32925, 0,     32770, 0,     33243, 33035, 33036, 32979, 32884, 0,     33021, 32841, 0,     32836,
               32833, 33065, 0,     33157, 0,     33253, 33256, 33258, 0,     33199, 33197, 33201, 33195, 0,     33205,
               33203, 0,     33264, 33268, 33266, 33262, 0,     32807, 32805, 0,     32900, 57609, 0,     32872}},
        {112, {32770, 33143, 0,     33035, 33036, 0,     32841, 32833, 32884, 32979, 0,     33157,
               0,     33199, 33197, 33201, 33195, 0,     33205, 33203, 0,     33264, 33268, 33266,
               33262, 0,     32807, 32805, 0,     32900, 57609, 0,     32872}},
        {113, {32811, 32925, 0, 32770, 0, 32921, 32833, 32970, 0, 33115, 32815, 0, 32900, 0, 32821}},
        {115, {32862, 33325, 0,     57603, 32770, 0,     32868, 32867, 0,     57643, 57644, 57634, 0,     32863, 32864,
               32823, 0,     32971, 32972, 0,     33039, 33040, 33041, 0,     33112, 0,     32970, 32900, 57609}},
    };
    // Static because the function returns a reference; an ordinary local would be gone when the
    // caller reads it.
    static const std::vector<int> none;
    const auto it = resources.find(resourceId);
    return it == resources.end() ? none : it->second;
}

CVantrelMDI::CVantrelMDI() : m_nCreationNumber(g_nNextCreationNumber++) {
    // Its every size is decoded when it is first drawn.
    setWindowIcon(orv::ui::DeferredIcon([] { return QIcon(QStringLiteral(":/res/GROUP_ICON/1")); }));
    // The route is a callable, not a finished list: it reads the view, document and main frame at
    // the time of each call, so a view attached after construction is found. The window's own
    // targets stand before those of the main window.
    m_toolBarRouter.setRoute([this] {
        std::vector<CCmdTarget*> route = CommandRoute();
        if (g_pMainFrame)
            for (CCmdTarget* target : g_pMainFrame->RouteAfterDocumentWindow()) route.push_back(target);
        return route;
    });
}

CVantrelMDI::~CVantrelMDI() {
    // Covers a frame destroyed without an accepted close event, which would otherwise leave the
    // anchor dangling.
    if (g_pCycleAnchorFrame == this) g_pCycleAnchorFrame = nullptr;
}

// Living frames keep their numbers, so call this only when there are none: two frames with equal
// numbers and the same state would get the same placement index and cover each other.
void CVantrelMDI::ResetCreationCounter() { g_nNextCreationNumber = 1; }

// Counts from 1 in the order of the document's view list. With three views, the frame of the
// second gets 2; when the first view leaves the list, that frame becomes 1. A document with a
// single view gives 0, which BaseTitle takes as "no number".
int CVantrelMDI::WindowNumber() const {
    CDocument* doc = GetActiveDocument();
    if (!doc || doc->GetViews().size() < 2) return 0;
    int n = 0;
    for (CView* view : doc->GetViews()) {
        ++n;
        if (view->GetParentFrame() == this) return n;
    }
    return 0;
}

QString CVantrelMDI::BaseTitle() const {
    CDocument* doc = GetActiveDocument();
    if (!doc) return {};
    const int n = WindowNumber();
    // The name isolated: ":2" and the texts after the title keep their place beside any name.
    const QString title = orv::ui::IsolatedName(doc->GetTitle());
    return n > 0 ? QStringLiteral("%1:%2").arg(title).arg(n) : title;
}

void CVantrelMDI::OnUpdateFrameTitle() {
    UpdateTitle();
    // Linked windows refer to the view as their container, not to the frame. Each of them gets
    // this same call in turn, so a rename passes down a chain of windows opened from one another.
    if (CView* view = GetActiveView()) UpdateLinkedWindowTitles(mdiArea(), view);
}

void CVantrelMDI::UpdateTitle() {
    // Without a document the present caption stays instead of being blanked.
    if (GetActiveDocument()) setWindowTitle(orv::ToWindowTitle(BaseTitle()));
}

void CVantrelMDI::OnCreateFrame() {
    // A repeated call does nothing once the toolbar exists. A call that comes before the view
    // leaves m_pToolBar null, so a later one can still build the frame.
    if (m_nToolbarResource == 0 || m_pToolBar) return;
    CView* view = GetActiveView();
    if (!view) return;
    auto* container = new CFrameClient(m_nViewMargin);
    container->m_pView = view;
    auto* layout = new QVBoxLayout(container);
    // The top margin is 0 because the toolbar sits against the upper edge; the spacing below it
    // takes the place of a top margin, leaving room there for the lines CFrameClient paints.
    layout->setContentsMargins(m_nViewMargin, 0, m_nViewMargin, m_nViewMargin);
    layout->setSpacing(m_nViewMargin);
    m_pToolBar = MakeFrameToolBar(m_nToolbarResource, container, m_toolBarRouter);
    layout->addWidget(m_pToolBar);
    // The view moves into the container before setWidget hands the container to the frame, so the
    // frame receives both as one widget.
    view->setParent(container);
    layout->addWidget(view, 1);
    // A frame without a show setting gets a visible toolbar.
    m_pToolBar->setVisible(!m_pShowToolbarSetting || *m_pShowToolbarSetting != 0);
    setWidget(container);
    // Qt hides a widget when its parent changes, so the view has to be shown again.
    view->show();
}

void CVantrelMDI::ActivateFrame() {
    g_pCycleAnchorFrame = nullptr;
    if (g_bPrintOnlyFrame) {
        // Returns with m_bFirstActivation still set, so that the first activation on screen can
        // still maximise the window.
        hide();
        return;
    }
    if (g_settings.MaximizeOnOpen && m_bFirstActivation) {
        // Cleared here so that the method maximises a frame at most once; a window the user has
        // restored stays restored when it is activated again.
        m_bFirstActivation = false;
        showMaximized();
    } else {
        show();
    }
    // Comes after the show because QMdiArea does not activate a hidden subwindow.
    if (QMdiArea* area = mdiArea()) area->setActiveSubWindow(this);
}

void CVantrelMDI::closeEvent(QCloseEvent* event) {
    // The close of a library and its cursor windows asks about them all: the first one decides.
    if (MeetsALinkedClose(this)) {
        event->ignore();
        return;
    }
    CMDIChildWnd::closeEvent(event);
    // Only the base handler settles whether the window goes. A refused close must leave the anchor
    // and the arrangement as they were.
    if (event->isAccepted()) {
        g_bDocWindowsChanged = true;
        if (g_pCycleAnchorFrame == this) g_pCycleAnchorFrame = nullptr;
    }
}

void CVantrelMDI::resizeEvent(QResizeEvent* event) {
    CMDIChildWnd::resizeEvent(event);
    // Only this frame's caption is rebuilt; a resize does not go through OnUpdateFrameTitle, so
    // linked windows are left alone.
    if (!isMaximized()) UpdateTitle();
}

void CVantrelMDI::changeEvent(QEvent* event) {
    CMDIChildWnd::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && g_pCycleAnchorFrame == this)
        g_pCycleAnchorFrame = nullptr;
    if (event->type() == QEvent::WindowStateChange) {
        // Activation changes the state too; only minimising, maximising and restoring count.
        constexpr Qt::WindowStates kShown = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
        // The XOR keeps the bits that differ. From normal to maximised, WindowMaximized remains
        // and the code goes on; when only WindowActive changed, the mask leaves 0 and it returns.
        if (!((static_cast<QWindowStateChangeEvent*>(event)->oldState() ^ windowState()) & kShown)) return;
        // The arrangement follows them (on the next heartbeat).
        if (g_settings.ReorganiseAuto) g_bDocWindowsChanged = true;
    } else if (event->type() != QEvent::WindowTitleChange) {
        // A title change passes this point, which is how setWindowTitle in an UpdateTitle reaches
        // the main window's caption.
        return;
    }
    // The main window's title names the maximised window.
    if (g_pMainFrame) g_pMainFrame->UpdateFrameTitle();
}

// ---------------------------------------------------------------------------------------------

CFileExeMDI::CFileExeMDI() {
    m_nToolbarResource = 106;
    // A pointer and not a copy, so OnCreateFrame sees the value in force when the frame is built.
    m_pShowToolbarSetting = &g_settings.ShowExeToolBar;
}

void CFileExeMDI::UpdateTitle() {
    CDocument* doc = GetActiveDocument();
    if (!doc) return;
    CShellDocInfo* info = InfoOf(doc);
    // An empty name stands both for a document without shell information and for one without a
    // folder, so a single test picks the pattern below.
    const QString folder = info ? info->LibrarianFolderName() : QString();
    const QString name = orv::ui::IsolatedName(doc->GetTitle());
    QString title = folder.isEmpty() ? Format(55269, {S(name)}) : Format(55270, {S(name), S(orv::ui::IsolatedName(folder))});
    // Added outside the pattern, so it ends the caption with or without a folder.
    if (info && info->IsRestrictedMode()) title += QStringLiteral(" (") + orv::ToQString(orv::LoadString(56025)) + ')';
    setWindowTitle(orv::ToWindowTitle(title));
}

CFileCulMDI::CFileCulMDI() {
    m_nToolbarResource = 104;
    m_pShowToolbarSetting = &g_settings.ShowCulToolBar;
}

void CFileCulMDI::UpdateTitle() {
    CDocument* doc = GetActiveDocument();
    if (!doc) return;
    CShellDocInfo* info = InfoOf(doc);
    const QString folder = info ? info->LibrarianFolderName() : QString();
    const QString name = orv::ui::IsolatedName(doc->GetTitle());
    // The folder is isolated like the name, so that the writing direction of one cannot reorder
    // the other or the text between them.
    setWindowTitle(orv::ToWindowTitle(folder.isEmpty() ? Format(55273, {S(name)})
                                                        : Format(55274, {S(name), S(orv::ui::IsolatedName(folder))})));
}

CSearchMDI::CSearchMDI() {
    m_nToolbarResource = 112;
    m_pShowToolbarSetting = &g_settings.ShowSearchToolBar;
}

void CSearchMDI::UpdateTitle() {
    CDocument* doc = GetActiveDocument();
    if (!doc || !GetActiveView()) return;
    CShellDocInfo* info = InfoOf(doc);
    // A document without shell information is titled like a search that is not a computer search.
    const uint32_t which = info && info->IsComputerSearch() ? 55325 : 55326;
    // The kind of search follows the window number, as in "name:2 kind".
    setWindowTitle(orv::ToWindowTitle(BaseTitle() + QLatin1Char(' ') + orv::ToQString(orv::LoadString(which))));
}

// Keeps the base UpdateTitle, so several windows of one document are told apart by ":n".
CExplorerMDI::CExplorerMDI() {
    m_nToolbarResource = 111;
    m_pShowToolbarSetting = &g_settings.ShowExplorerToolBar;
}

CBrowserDocMDI::CBrowserDocMDI() {
    m_nToolbarResource = 113;
    m_pShowToolbarSetting = &g_settings.ShowBrowserToolBar;
    // A margin of 1 selects the single dark line in CFrameClient::paintEvent.
    m_nViewMargin = 1;
}

namespace {

// The address box: taking the focus selects the whole address, so that typing replaces it.
class CUrlEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (!hasFocus()) {
            // A press that arrives before the focus only takes it, and focusInEvent then selects
            // the text. Passing the press on would place the cursor and drop that selection; the
            // next press does so as usual.
            setFocus(Qt::MouseFocusReason);
            return;
        }
        QLineEdit::mousePressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        // QLineEdit selects the text itself only for some focus reasons, such as Tab; this covers
        // the mouse and setFocus calls too.
        selectAll();
    }
    void focusOutEvent(QFocusEvent* event) override {
        deselect();
        QLineEdit::focusOutEvent(event);
    }
};

}  // namespace

void CBrowserDocMDI::OnCreateFrame() {
    CVantrelMDI::OnCreateFrame();
    // The base call may have built no toolbar. The second test keeps a repeated call from removing
    // the last item again and adding another box.
    if (!m_pToolBar || m_pAddress) return;
    // The toolbar's last item is the place of the address box.
    const QList<QAction*> items = m_pToolBar->actions();
    if (!items.isEmpty()) m_pToolBar->removeAction(items.last());
    m_pAddress = new CUrlEdit(m_pToolBar);
    m_pAddress->setObjectName(QStringLiteral("UrlEdit"));
    m_pAddress->setProperty("ctrlId", 0x400);
    m_pAddress->setMinimumWidth(347);
    m_pToolBar->addWidget(m_pAddress);
    // The box is also the context object, so the connection ends with it.
    QObject::connect(m_pAddress, &QLineEdit::returnPressed, m_pAddress, [this] {
        const QString address = m_pAddress->text().trimmed();
        if (address.isEmpty()) return;
        // Stored before the view is told, because OnUrlEntered takes no argument. An entry of
        // blanks alone has returned above and leaves the earlier pending address in place.
        g_strPendingUrl = address;
        if (CShellView* view = ShellViewOf(GetActiveView())) view->OnUrlEntered();
    });
}

QString ImageFrameTitle(const QString& title, int width, int height, int bitCount, const QString& librarianFolder) {
    // The size text is formatted on its own first and enters the title as one argument, so both
    // title patterns share it.
    const std::string size = orv::FormatText(orv::LoadString(55683), {width, height, bitCount, GetColorCountName(bitCount)});
    const QString name = orv::ui::IsolatedName(title);
    return librarianFolder.isEmpty() ? Format(55267, {S(name), size})
                                     : Format(55268, {S(name), size, S(orv::ui::IsolatedName(librarianFolder))});
}

namespace {
void SetImageTitle(CVantrelMDI& frame, CDocument* doc) {
    if (!doc) return;
    CShellDocInfo* info = InfoOf(doc);
    int w = 0, h = 0, bits = 0;
    if (!info || !info->GetImageTitleInfo(w, h, bits)) {
        // Without size information the document's title stands alone; w, h and bits count only
        // when GetImageTitleInfo returned true.
        frame.setWindowTitle(orv::ToWindowTitle(doc->GetTitle()));
        return;
    }
    frame.setWindowTitle(orv::ToWindowTitle(ImageFrameTitle(doc->GetTitle(), w, h, bits, info->LibrarianFolderName())));
}
}  // namespace

CDibDocMDI::CDibDocMDI() {
    m_nToolbarResource = 110;
    m_pShowToolbarSetting = &g_settings.ShowImageToolBar;
    // A margin of 2 selects the double border in CFrameClient::paintEvent.
    m_nViewMargin = 2;
}

// BaseTitle is not used here, so several windows of one image carry the same caption, without a
// number.
void CDibDocMDI::UpdateTitle() { SetImageTitle(*this, GetActiveDocument()); }

CImageDocMDI::CImageDocMDI() {
    m_nToolbarResource = 115;
    // The same setting as in CDibDocMDI: one switch governs the toolbars of both kinds of image
    // frame, though their commands differ.
    m_pShowToolbarSetting = &g_settings.ShowImageToolBar;
    m_nViewMargin = 2;
}

void CImageDocMDI::UpdateTitle() { SetImageTitle(*this, GetActiveDocument()); }
