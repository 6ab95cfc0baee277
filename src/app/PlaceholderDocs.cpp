/*
 * One document class and one view class serve several template kinds, told apart only by the
 * position given to their constructors. The document holds a location, which is a file path or an
 * address, and the view reads it back through GetDocument() at each paint. Addresses arrive
 * through the global g_strPendingUrl, which has to be filled before a browser document is
 * constructed or OnUrlEntered runs.
 */
#include "app/PlaceholderDocs.h"

#include <QFile>
#include <QPainter>

#include "platform/RegularFileQt.h"
#include "settings/AppGlobals.h"
#include "app/AppPrompts.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/DrawUtil.h"

namespace {

// The names are consecutive texts from 62030 in the order of the template positions, so position 2
// reads text 62032. A position out of range gives an empty string.
QString KindName(int position) {
    return position >= 0 && position < kTemplateCount ? AppText(62030 + static_cast<uint32_t>(position)) : QString();
}


}  // namespace

// The search flag is copied here, so a later change of the global leaves this document as it is.
CPlaceholderDoc::CPlaceholderDoc(int position) : m_nPosition(position), m_bComputerSearch(g_bComputerSearchResults) {
    if (position == kTplBrowser) m_strLocation = g_strPendingUrl;
}

bool CPlaceholderDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    // A new cursor project is named by the new-project title.
    if ((m_nPosition == kTplStaticCursor || m_nPosition == kTplAnimatedCursor) && g_bCreatingNewProject &&
        !g_strNewProjectTitle.isEmpty())
        SetTitle(g_strNewProjectTitle);
    return true;
}

bool CPlaceholderDoc::OnOpenDocument(const QString& path) {
    // Opening is the whole test: nothing is read, and the file closes when the function returns. A
    // failure leaves before the location is touched, so the old one stays.
    QFile file(path);
    if (!orv::OpenRegularFileForRead(file)) {
        ReportSaveLoadFailure(path, false);
        return false;
    }
    m_strLocation = path;
    SetModifiedFlag(false);
    return true;
}

bool CPlaceholderDoc::OnSaveDocument(const QString&) {
    Prompts().Message(orv::ToQString(orv::LoadString(62001)), 0x30);
    return false;
}

CPlaceholderView::CPlaceholderView(int position) : m_nPosition(position) {
    setMinimumSize(120, 80);
    // paintEvent fills the whole rectangle itself, so Qt need not paint a background first.
    setAutoFillBackground(false);
}

ShellViewKind CPlaceholderView::GetShellViewKind() const {
    switch (m_nPosition) {
        case kTplStaticCursor: return ShellViewKind::staticCursor;
        case kTplAnimatedCursor: return ShellViewKind::animatedCursor;
        case kTplCursorLibrary: return ShellViewKind::cursorLibrary;
        case kTplExplorer: return ShellViewKind::explorer;
        case kTplBrowser: return ShellViewKind::browser;
        case kTplSearch: return ShellViewKind::search;
        case kTplProgramFile: return ShellViewKind::programFile;
        case kTplImage: return ShellViewKind::image;
        case kTplImageProject: return ShellViewKind::imageObject;
        default: return ShellViewKind::other;
    }
}

void CPlaceholderView::UpdateStatusBar(CMainFrame& frame, bool layoutChanged, unsigned) {
    // The pane depends only on the fixed position, so it is written once per layout and not at
    // each heartbeat.
    if (!layoutChanged) return;
    auto* doc = dynamic_cast<CPlaceholderDoc*>(GetDocument());
    if (doc && frame.StatusPaneCount() > 1) frame.SetStatusPaneText(1, KindName(m_nPosition));
}

void CPlaceholderView::OnUrlEntered() {
    auto* doc = dynamic_cast<CPlaceholderDoc*>(GetDocument());
    if (!doc || m_nPosition != kTplBrowser) return;
    doc->SetLocation(g_strPendingUrl);
    doc->SetTitle(g_strPendingUrl);
    // Cleared last, because the location and the title are both taken from it.
    g_strPendingUrl.clear();
    update();
}

void CPlaceholderView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF4, 0xF6, 0xFE));
    auto* doc = dynamic_cast<CPlaceholderDoc*>(GetDocument());
    // The text is built as the kind's name, the location on its own line if there is one, then a
    // blank line and text 62001, which OnSaveDocument also shows.
    QString text = KindName(m_nPosition);
    if (doc && !doc->Location().isEmpty()) text += QStringLiteral("\n") + doc->Location();
    text += QStringLiteral("\n\n") + orv::ToQString(orv::LoadString(62001));
    p.setPen(QColor(90, 96, 112));
    p.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, text);
}
