// The main frame's side of the full-screen viewer: the current viewer, its closing (0x415) and
// its stepping through the list its item came from (0x416).
#include <QFileInfo>

#include "settings/AppSettings.h"
#include "app/MainFrame.h"
#include "fullscreen/ViewerItemList.h"
#include "app/WebBrowserHooks.h"
#include "formats/QuickTime.h"
#include "fullscreen/FullScreenWnd.h"
#include "notices/Notices.h"
#include "platform/QtConvert.h"
#include "util/FileTypes.h"

namespace {

// Icons and pictures open full screen; web pages too when the browser is installed. Cursor
// files have no viewer: they open as documents, and paging passes over them.
bool IsViewerPicture(const QString& path) {
    const std::string p = orv::ToStdString(path);
    int kind = 0;
    const int category = GetFileCategory(p, &kind);
    if (IsQuickTimeOnlyKind(kind)) return IsQuickTimeAvailable();
    if (category == FILECAT_WEB_PAGE) return IsWebBrowserAvailable() && GetWebBrowserHooks().openPageFullScreen;
    return category == FILECAT_IMAGE || category == FILECAT_ICON;
}

// The viewer of an item: the page viewer for web pages, else the picture viewer.
CFullScreenWnd* OpenItemFullScreen(const QString& path, const QRect& source, QWidget* owner) {
    if (GetFileCategory(orv::ToStdString(path)) == FILECAT_WEB_PAGE)
        return GetWebBrowserHooks().openPageFullScreen(path, source, owner);
    return OpenFileFullScreen(path, source, owner);
}

}  // namespace

void CMainFrame::SetFullScreenViewer(CFullScreenWnd* viewer, CViewerItemList* list, int index) {
    if (m_pViewer && m_pViewer != viewer) {
        CFullScreenWnd* old = m_pViewer;
        m_pViewer = nullptr;
        old->m_fnClosed = nullptr;
        old->CloseViewer();
        old->deleteLater();
    }
    m_pViewer = viewer;
    m_pViewerList = viewer ? list : nullptr;
    m_nViewerItem = viewer ? index : -1;
    if (!viewer) return;
    viewer->m_fnClosed = [this, viewer] { OnViewerClosed(viewer); };
    viewer->m_fnStep = [this](int which) { OnViewerStep(which); };
}

bool CMainFrame::OpenFullScreenViewer(CViewerItemList* list, int index) {
    if (!list || index < 0 || index >= list->ViewerItemCount() || !list->ViewerItemIsFile(index)) return false;
    const QString path = list->ViewerItemPath(index);
    if (IsQuickTimeOnlyKind(GetFileKind(orv::ToStdString(path))) && !IsQuickTimeAvailable()) {
        // Refused with its notice; the item does not open as a document either.
        CDialQuickTimeNotice::Show(this);
        return true;
    }
    if (!IsViewerPicture(path)) return false;
    CFullScreenWnd* viewer = OpenItemFullScreen(path, list->ViewerItemIconRect(index), this);
    if (!viewer) return false;
    SetFullScreenViewer(viewer, list, index);
    return true;
}

void CMainFrame::CloseFullScreenViewer() {
    if (m_pViewer) m_pViewer->CloseViewer();
}

void CMainFrame::OnViewerClosed(CFullScreenWnd* viewer) {
    if (viewer != m_pViewer) return;
    m_pViewer = nullptr;
    m_pViewerList = nullptr;
    m_nViewerItem = -1;
    viewer->deleteLater();
}

void CMainFrame::OnViewerStep(int which) {
    CViewerItemList* list = m_pViewerList;
    CFullScreenWnd* old = m_pViewer;
    if (!list || !old) return;
    const int count = list->ViewerItemCount();
    // At most one round of the list, wrapping, over files only.
    for (int tried = 1, index = m_nViewerItem; tried < count; ++tried) {
        index = which == 1 ? (index + count - 1) % count : (index + 1) % count;
        if (!list->ViewerItemIsFile(index) || !IsViewerPicture(list->ViewerItemPath(index))) continue;
        // The next viewer opens in the current one's mode, without the animation.
        const int mode = g_settings.DefaultImageSize, animation = g_settings.FullScreenAnimation;
        g_settings.DefaultImageSize = old->DisplayMode();
        g_settings.FullScreenAnimation = 0;
        m_bReplacingViewer = true;
        CFullScreenWnd* next = OpenItemFullScreen(list->ViewerItemPath(index), QRect(), this);
        m_bReplacingViewer = false;
        g_settings.DefaultImageSize = mode;
        g_settings.FullScreenAnimation = animation;
        // A picture that does not read is passed over, on to the next one that way.
        if (!next) continue;
        SetFullScreenViewer(next, list, index);
        next->setFocus();
        return;
    }
}
