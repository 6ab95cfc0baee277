/*
 * Shows a cursor document's formats in a row and ties such documents to the shell. Registration
 * installs the document's callbacks and adds a document and view factory for each free cursor
 * position. The view keeps no copy of the formats: both measuring and painting walk the document's
 * image list anew, using the same margin and gap, so the two walks must stay in step.
 */
#include "app/CursorPreviewView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include "app/AppGlobals.h"
#include "app/AppPrompts.h"
#include "app/AppSettings.h"
#include "app/DocTemplates.h"
#include "app/OrvanetApp.h"
#include "cursor/CursorObject.h"
#include "cursor/NewCursorRequest.h"
#include "cursor/ui/CursorDoc.h"
#include "cursor/ui/CursorDocHooks.h"
#include "cursor/ui/FormatPainting.h"
#include "platform/QtConvert.h"
#include "ui/DrawUtil.h"

namespace {

constexpr int kMargin = 8;
constexpr int kGap = 8;


// The document reads the new-project request while it is made: a project the shell is creating
// gets its title and kind from it, any other document leaves it unused.
CDocument* MakeCursorDocument(bool animated) {
    // The request is a shared global, so its flags are set again on every call; otherwise a later
    // document could pick up the title of an earlier project.
    NewCursorRequest.m_bAnimated = animated;
    NewCursorRequest.m_bUseRequest = g_bCreatingNewProject && !g_strNewProjectTitle.isEmpty();
    if (NewCursorRequest.m_bUseRequest) {
        NewCursorRequest.m_strName = orv::ToStdString(g_strNewProjectTitle);
        NewCursorRequest.m_strPath.clear();
    }
    return CreateCursorDocument(animated);
}

}  // namespace

CCursorPreviewView::CCursorPreviewView(int position) : CPlaceholderView(position) {}

// Each format adds its width and a gap, and the last gap is exchanged for the right margin.
// Formats of 32x32 and 16x16 give w = 8 + 40 + 24 = 72, so the hint is 72 by 32 + 16 = 48, unless
// the minimum size is larger.
QSize CCursorPreviewView::sizeHint() const {
    auto* doc = dynamic_cast<CCursorDoc*>(GetDocument());
    if (!doc) return CPlaceholderView::sizeHint();
    int w = kMargin, h = 0;
    for (int i = 0; i < doc->GetImageCount(); ++i) {
        if (const CCursorObject* format = doc->GetImage(i)) {
            w += format->m_nWidth + kGap;
            h = std::max(h, format->m_nHeight);
        }
    }
    return QSize(std::max(w + kMargin - kGap, minimumWidth()), std::max(h + 2 * kMargin, minimumHeight()));
}

void CCursorPreviewView::paintEvent(QPaintEvent*) {
    // An empty size would give a null image, on which no painter can start.
    if (width() <= 0 || height() <= 0) return;
    // Formats paint into an opaque picture: transparent pixels show the checkerboard, inverse
    // pixels invert it.
    QImage canvas(size(), QImage::Format_RGB32);
    {
        // The inner block ends this painter before the formats are drawn into the same image.
        QPainter p(&canvas);
        const QColor c1 = ColorRefToQColor(g_settings.TransparentColor1);
        const QColor c2 = ColorRefToQColor(g_settings.TransparentColor2);
        const int cell = 8;
        // The parity of column plus row picks the colour: the cell at (0, 0) gets c2, its
        // neighbour at (8, 0) gets c1, and (8, 8) is c2 again.
        for (int y = 0; y < height(); y += cell)
            for (int x = 0; x < width(); x += cell)
                p.fillRect(x, y, cell, cell, ((x / cell + y / cell) % 2) ? c1 : c2);
    }
    if (auto* doc = dynamic_cast<CCursorDoc*>(GetDocument())) {
        int x = kMargin;
        // Stops at the first format that would start beyond the right edge; a null format takes no
        // room, as in sizeHint.
        for (int i = 0; i < doc->GetImageCount() && x < width(); ++i) {
            const CCursorObject* format = doc->GetImage(i);
            if (!format) continue;
            cursorpaint::Draw(canvas, *format, x, kMargin);
            x += format->m_nWidth + kGap;
        }
    }
    QPainter(this).drawImage(0, 0, canvas);
}

void RegisterCursorDocumentKinds() {
    CursorDocHooks hooks;
    hooks.saveAsDialog = [](QString& path, uint32_t captionId, uint32_t filterId, const QString& defaultExt) {
        return Prompts().SaveCursorAs(path, captionId, filterId, defaultExt);
    };
    hooks.saveChanges = [](const QString& name) { return Prompts().SaveChanges(name); };
    hooks.overwriteCursor = [](const QString& path, const QString& sizeLine, const QString& dateLine) {
        return Prompts().OverwriteCursor(path, sizeLine, dateLine);
    };
    hooks.beep = [] { QApplication::beep(); };
    hooks.addRecentFile = [](const QString& path) {
        if (!g_pApp) return;
        g_pApp->AddToRecentFileList(path);
        g_pApp->AddToRecentlyUsed(path);
    };
    hooks.librarianRoot = [] { return g_strLibrarianRoot; };
    SetCursorDocHooks(std::move(hooks));

    // The lambdas capture by value because they run long after this loop has ended.
    for (const int position : {kTplStaticCursor, kTplAnimatedCursor}) {
        if (IsDocumentKindRegistered(position)) continue;
        const bool animated = position == kTplAnimatedCursor;
        RegisterDocumentKind(position, {[animated] { return MakeCursorDocument(animated); },
                                        [position] { return new CCursorPreviewView(position); }, {}});
    }
}
