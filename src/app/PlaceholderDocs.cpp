#include "app/PlaceholderDocs.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include "app/AppGlobals.h"
#include "app/AppPrompts.h"
#include "app/AppSettings.h"
#include "app/AppTexts.h"
#include "ui/DibImage.h"
#include "app/DocTemplates.h"
#include "app/ImageHandover.h"
#include "app/MainFrame.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/DrawUtil.h"

namespace {

QString KindName(int position) {
    return position >= 0 && position < kTemplateCount ? AppText(62030 + static_cast<uint32_t>(position)) : QString();
}


}  // namespace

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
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
    if (!layoutChanged) return;
    auto* doc = dynamic_cast<CPlaceholderDoc*>(GetDocument());
    if (doc && frame.StatusPaneCount() > 1) frame.SetStatusPaneText(1, KindName(m_nPosition));
}

void CPlaceholderView::OnUrlEntered() {
    auto* doc = dynamic_cast<CPlaceholderDoc*>(GetDocument());
    if (!doc || m_nPosition != kTplBrowser) return;
    doc->SetLocation(g_strPendingUrl);
    doc->SetTitle(g_strPendingUrl);
    g_strPendingUrl.clear();
    update();
}

void CPlaceholderView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF4, 0xF6, 0xFE));
    auto* doc = dynamic_cast<CPlaceholderDoc*>(GetDocument());
    QString text = KindName(m_nPosition);
    if (doc && !doc->Location().isEmpty()) text += QStringLiteral("\n") + doc->Location();
    text += QStringLiteral("\n\n") + orv::ToQString(orv::LoadString(62001));
    p.setPen(QColor(90, 96, 112));
    p.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, text);
}

// ---------------------------------------------------------------------------------------------

CImagePlaceholderDoc::CImagePlaceholderDoc() : CPlaceholderDoc(kTplImage) {}

bool CImagePlaceholderDoc::OnNewDocument() {
    if (!CPlaceholderDoc::OnNewDocument()) return false;
    if (g_hNewImageDib) {
        m_dib.Attach(std::move(g_hNewImageDib));
    } else {
        const int w = std::clamp(g_settings.NewPicWidth, 1, 4096);
        const int h = std::clamp(g_settings.NewPicHeight, 1, 4096);
        QImage blank(w, h, QImage::Format_ARGB32);
        blank.fill(g_settings.NewPicTransparentBackground ? QColor(Qt::transparent)
                                                          : ColorRefToQColor(g_settings.NewPicBackgroundColor));
        m_dib.Attach(orv::ui::QImageToDib(blank, true));
    }
    m_image = orv::ui::DibToQImage(m_dib.m_hDIB);
    return !m_image.isNull();
}

bool CImagePlaceholderDoc::OnOpenDocument(const QString& path) {
    m_dib.LoadFromFile(orv::ToStdString(path));
    if (m_dib.IsEmpty()) {
        // Kinds the program's own readers do not read yet.
        QImageReader reader(path);
        reader.setAutoTransform(false);
        const QImage image = reader.read();
        if (!image.isNull()) m_dib.Attach(orv::ui::QImageToDib(image, true));
    }
    m_image = orv::ui::DibToQImage(m_dib.m_hDIB);
    if (m_image.isNull()) {
        Prompts().Message(orv::ToQString(orv::LoadString(55225)), 0x10);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CImagePlaceholderDoc::GetImageTitleInfo(int& width, int& height, int& bitCount) const {
    if (m_dib.IsEmpty()) return false;
    width = m_dib.GetWidth();
    height = m_dib.GetHeight();
    bitCount = m_dib.GetBitCount();
    return true;
}

CImagePlaceholderView::CImagePlaceholderView() : CPlaceholderView(kTplImage) {}

QSize CImagePlaceholderView::sizeHint() const {
    auto* doc = dynamic_cast<CImagePlaceholderDoc*>(GetDocument());
    return doc ? doc->Image().size() : CPlaceholderView::sizeHint();
}

void CImagePlaceholderView::UpdateStatusBar(CMainFrame& frame, bool layoutChanged, unsigned tick) {
    auto* doc = dynamic_cast<CImagePlaceholderDoc*>(GetDocument());
    if (!doc || !(layoutChanged || tick % 10 == 0) || frame.StatusPaneCount() < 3) return;
    frame.SetStatusPaneText(1, QStringLiteral("%1 x %2").arg(doc->Image().width()).arg(doc->Image().height()));
    frame.SetStatusPaneText(2, QStringLiteral("%1 BPP").arg(doc->m_dib.GetBitCount()));
}

void CImagePlaceholderView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The checkerboard of the transparency settings behind the picture.
    const QColor c1 = ColorRefToQColor(g_settings.TransparentColor1);
    const QColor c2 = ColorRefToQColor(g_settings.TransparentColor2);
    const int cell = 8;
    for (int y = 0; y < height(); y += cell)
        for (int x = 0; x < width(); x += cell) p.fillRect(x, y, cell, cell, ((x / cell + y / cell) % 2) ? c1 : c2);
    auto* doc = dynamic_cast<CImagePlaceholderDoc*>(GetDocument());
    if (!doc || doc->Image().isNull()) return;
    const QImage& image = doc->Image();
    QSize size = image.size();
    if (size.width() > width() || size.height() > height()) size.scale(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    p.setRenderHint(QPainter::SmoothPixmapTransform, size != image.size());
    p.drawImage(target, image);
}
