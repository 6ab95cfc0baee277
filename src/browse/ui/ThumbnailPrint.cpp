#include "browse/ui/ThumbnailPrint.h"

#include <QPainter>
#include <QPainterPath>
#include <QPrinter>

#include <optional>

#include "devices/AppPrinter.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "app/MainFrame.h"
#include "devices/PrintOptionsDialogs.h"
#include "devices/PrintJob.h"
#include "browse/ExplorerColumns.h"
#include "browse/ExplorerElement.h"
#include "browse/ExplorerFill.h"
#include "browse/ListedEntries.h"
#include "browse/ThumbnailPrintLayout.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ExplorerListModel.h"
#include "browse/ui/ExplorerView.h"
#include "cursor/FilePreview.h"
#include "cursor/IconGroup.h"
#include "image/Cdib.h"
#include "platform/CmdUI.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include "platform/core/Progress.h"
#include "ui/DibImage.h"
#include "ui/FocusReturn.h"
#include "ui/MessageBox.h"
#include "ui/PrintHeaderFooter.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"
#include "util/Texts.h"

namespace {

ThumbnailPrintHooks g_thumbnailPrintHooks;

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

void DrawFitted(QPainter& p, const QImage& image, const QRect& box) {
    if (image.isNull() || box.isEmpty()) return;
    const QSize size = image.size().scaled(box.size(), Qt::KeepAspectRatio);
    const QRect target(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2,
                       size.width(), size.height());
    p.drawImage(target, image);
}

// A file that should have had a picture but could not be read: a red sign.
void DrawErrorSign(QPainter& p, const QRect& box) {
    const int side = std::min(box.width(), box.height()) / 2;
    const QRect r(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xCC, 0x10, 0x10));
    p.drawEllipse(r);
    p.setPen(QPen(Qt::white, std::max(1, side / 8), Qt::SolidLine, Qt::RoundCap));
    const int d = side * 3 / 10;
    p.drawLine(r.center() + QPoint(-d, -d), r.center() + QPoint(d, d));
    p.drawLine(r.center() + QPoint(-d, d), r.center() + QPoint(d, -d));
    p.restore();
}

// Files without a picture of their own: a sheet with the extension on it.
void DrawKindPicture(QPainter& p, const QRect& box, const QString& ext) {
    const int h = std::min(box.height(), box.width()) * 3 / 4, w = h * 3 / 4;
    const QRect r(box.center().x() - w / 2, box.center().y() - h / 2, w, h);
    p.save();
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), std::max(1, w / 40)));
    p.setBrush(QColor(0xF4, 0xF4, 0xF4));
    p.drawRect(r);
    QFont font = p.font();
    font.setPixelSize(std::max(1, w / 4));
    font.setBold(true);
    p.setFont(font);
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, ext.toUpper());
    p.restore();
}

// Files that hold cursors or icons among other things: libraries and programs.
bool HoldsCursors(int category) {
    return category == FILECAT_CONTROL || category == FILECAT_CURSOR_LIBRARY || category == FILECAT_DLL ||
           category == FILECAT_EXE || category == FILECAT_SCREEN_SAVER || category == FILECAT_ICON_LIBRARY;
}

// The first cursor of a library or program, as its tile in the list shows it, over white.
QImage HeldCursorPicture(const CExplorerElement& item) {
    if (!item.m_pIconGroup) return {};
    const int best = item.m_pIconGroup->FindBestFormat(2, 3);
    const CIconImage* image = best >= 0 ? item.m_pIconGroup->GetImage(best) : nullptr;
    if (!image) return {};
    const QImage cursor = orv::ui::DibToQImage(image->RenderDib32());
    if (cursor.isNull()) return {};
    QImage white(cursor.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter over(&white);
    over.drawImage(0, 0, cursor);
    return white;
}

void DrawCellPicture(QPainter& p, const CExplorerElement& item, const QRect& box, bool preview) {
    int kind = 0;
    const int category = GetFileCategory(item.m_strPath, &kind);
    if (preview && item.m_pThumbnail && !item.m_pThumbnail->IsEmpty() && item.m_bLoaded) {
        DrawFitted(p, orv::ui::DibToQImage(item.m_pThumbnail->m_hDIB), box);
        return;
    }
    if (HoldsCursors(category)) {
        if (const QImage held = HeldCursorPicture(item); !held.isNull()) {
            DrawFitted(p, held, box);
            return;
        }
    }
    if (category >= 2 && category <= 4) {
        if (preview && item.m_bLoadError) {
            DrawErrorSign(p, box);
            return;
        }
        // The file itself at full size (a cursor or icon its best picture), over white.
        CDIB picture;
        {
            const bool showing = g_bShowProgress;
            g_bShowProgress = false;
            if (category == 4) picture.LoadFromFile(item.m_strPath);
            else LoadFilePreviewDib(item.m_strPath, picture);
            g_bShowProgress = showing;
        }
        if (picture.IsEmpty()) {
            DrawErrorSign(p, box);
            return;
        }
        if (picture.GetBitCount() != 24) picture.ConvertTo24(0xFFFFFF);
        DrawFitted(p, orv::ui::DibToQImage(picture.m_hDIB), box);
        return;
    }
    DrawKindPicture(p, box, orv::ToQString(item.m_strExt));
}

void DrawCellTexts(QPainter& p, const CExplorerElement& item, const QRect& band, int dpiY, const QString& third) {
    const QFont nameFont = PrintFont(8, dpiY, 700), detailFont = PrintFont(7, dpiY, 400);
    const int lineHeight = dpiY / 8;
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
    int y = band.top() + dpiY / 24;
    p.setFont(nameFont);
    p.drawText(QRect(band.left(), y, band.width(), lineHeight), flags, orv::ToQString(item.m_strName));
    y += dpiY / 8;
    p.setFont(detailFont);
    const QString details = orv::ToQString(FormatDosDateTime(static_cast<uint16_t>(item.m_nDosDate), 0)) +
                            QStringLiteral(" - ") + orv::ToQString(FormatFileSizeShort(item.m_dwSize));
    p.drawText(QRect(band.left(), y, band.width(), lineHeight), flags, details);
    y += dpiY / 10;
    if (!third.isEmpty()) p.drawText(QRect(band.left(), y, band.width(), lineHeight), flags, third);
}

}  // namespace

void SetThumbnailPrintHooks(ThumbnailPrintHooks hooks) { g_thumbnailPrintHooks = std::move(hooks); }

bool AskThumbnailPrinter(QPrinter& printer, QWidget* parent) {
    if (g_thumbnailPrintHooks.printSetup) return g_thumbnailPrintHooks.printSetup(printer);
    // The window and control the user was in get the keyboard back, as after the program's
    // own dialogs (a hidden print window's dialog has no window of its own to return to).
    const orv::ui::CFocusReturn focusReturn(parent);
    return AskPrintSetup(printer, parent);
}

void ShowThumbnailPreview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint) {
    if (g_thumbnailPrintHooks.preview) {
        g_thumbnailPrintHooks.preview(printer, paint);
        return;
    }
    ShowPrintPreview(printer, parent, paint);
}

void PaintThumbnailPage(QPainter& p, QSize page, int dpi, const ThumbnailPrintJob& job, int pageNumber) {
    const ThumbnailPrintLayout layout = ComputeThumbnailPrintLayout(
        page.width(), page.height(), dpi, dpi, job.itemSize, job.headerFooter, static_cast<int>(job.items.size()));
    p.setPen(Qt::black);
    if (job.headerFooter) {
        const auto expand = [&](const QString& text) {
            return MakeHeaderFooterBand(text, [&](const QString& part) {
                return job.expand ? job.expand(part, pageNumber) : part;
            });
        };
        p.setFont(PrintFont(14, dpi, 700));
        DrawHeaderFooterBand(p, QRect(0, 0, page.width(), layout.headerHeight), expand(job.header));
        p.setFont(PrintFont(9, dpi, 400, true));
        DrawHeaderFooterBand(p, QRect(0, page.height() - layout.footerHeight, page.width(), layout.footerHeight),
                             expand(job.footer));
    }
    // Each picture may be read from its file: a stopped print stops between them.
    for (int i = 0; i < layout.perPage && !PrintJobStopping(); ++i) {
        const size_t index = static_cast<size_t>(pageNumber - 1) * static_cast<size_t>(layout.perPage) + i;
        if (index >= job.items.size()) break;
        // An item the list has not read yet (its sizes, counts and picture come from that read)
        // is read for the page now, as the list would read it.
        std::optional<CExplorerElement> read;
        if (!job.items[index]->m_bLoaded && !job.items[index]->m_pThumbnail) {
            read.emplace(*job.items[index]);
            // False for a file without a picture or one that does not read: its fields say which.
            read->LoadThumbnail(!read->m_strFormerName.empty());
        }
        const CExplorerElement& item = read ? *read : *job.items[index];
        const ThumbnailPrintCell cell = GetThumbnailPrintCell(layout, i);
        DrawCellPicture(p, item, ToQRect(cell.picture), job.preview);
        p.setPen(Qt::black);
        DrawCellTexts(p, item, ToQRect(cell.texts), dpi, job.lineThree ? job.lineThree(item) : QString());
    }
}

int PrintThumbnailSheets(QPrinter& printer, const ThumbnailPrintJob& job) {
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    const int dpi = printer.resolution();
    const int pages = ComputeThumbnailPrintLayout(page.width(), page.height(), dpi, dpi, job.itemSize, job.headerFooter,
                                                  static_cast<int>(job.items.size()))
                          .pages;
    if (pages <= 0) return 0;
    // The pages are painted while the window lives on (its folder may be read again meanwhile):
    // from copies of the items as they are now.
    std::vector<CExplorerElement> copies;
    copies.reserve(job.items.size());
    ThumbnailPrintJob own = job;
    own.items.clear();
    for (const CExplorerElement* item : job.items) copies.emplace_back(*item);
    for (const CExplorerElement& item : copies) own.items.push_back(&item);
    return RunPrintJob(printer, pages,
                       [&](QPainter& p, int pageNumber) { PaintThumbnailPage(p, page.size(), dpi, own, pageNumber); });
}

bool PrintRowsStillThere(CExplorerListCtrl& list, const std::function<std::vector<const CExplorerElement*>()>& rows,
                         const std::function<void()>& dropped) {
    std::vector<std::string> gone;
    std::vector<int> goneRows;
    CExplorerListModel* model = list.Model();
    for (const CExplorerElement* e : rows()) {
        const std::string path = e->m_strPath;
        if (IsListedEntryGone({path, false})) {
            gone.push_back(path);
            goneRows.push_back(model->RowOfPath(path));
            continue;
        }
        // Rewritten or cut meanwhile: printed as it is now, not with its old size and picture.
        std::unique_ptr<CExplorerElement> now = CreateExplorerElementForPath(path, list.m_fill);
        if (now && (now->m_dwSize != e->m_dwSize || now->m_nDosDate != e->m_nDosDate || now->m_nDosTime != e->m_nDosTime))
            model->ReplaceRow(model->RowOfPath(path), std::move(now));
    }
    if (!gone.empty()) {
        std::erase(goneRows, -1);
        list.RemoveRows(std::move(goneRows));
        if (dropped) dropped();
        AfxMessageBox(orv::ToQString(EntriesGoneText(gone)), MB_ICONEXCLAMATION);
    }
    if (!rows().empty()) return true;
    if (gone.empty()) AppMessageBoxId(55618, 0);
    return false;
}

QString ExplorerThumbnailLineThree(const CExplorerElement& item) {
    int kind = 0;
    const int category = GetFileCategory(item.m_strPath, &kind);
    if ((category >= 2 && category <= 4) && item.m_bLoadError) return AppText(55235);
    // A size not read (a file still being written when the page was drawn) is not printed as 0x0.
    if (category == 4 && item.m_nSrcWidth == 0) return {};
    if (category == 4)
        return QStringLiteral("(%1x%2 - %3)")
            .arg(item.m_nSrcWidth)
            .arg(item.m_nSrcHeight)
            .arg(orv::ToQString(GetColorDepthName(item.m_nSrcBitCount)));
    if (kind == FILEKIND_CUR || kind == FILEKIND_ICO)
        return QLatin1Char('(') + orv::ToQString(FormatFormatCount(item.m_nImageCount)) + QLatin1Char(')');
    if (kind == FILEKIND_ANI)
        return QLatin1Char('(') + orv::ToQString(FormatFrameCount(item.m_nImageCount)) + QLatin1Char(')');
    // Libraries and programs: the count their tile in the list shows ("1 Cursor").
    if (HoldsCursors(category))
        if (const std::string count = GetTileStatusText(item, item.m_strName); !count.empty())
            return QLatin1Char('(') + orv::ToQString(count) + QLatin1Char(')');
    return {};
}

// ---------------------------------------------------------------------------------------------
// The File Browser's commands: Print... (32900), Print (57607), Print Preview (57609).

std::vector<const CExplorerElement*> CExplorerView::PrintableItems() const {
    std::vector<const CExplorerElement*> items;
    const std::vector<int> selected = m_wndList->SelectedRows();
    const CExplorerListModel* model = m_wndList->Model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const CExplorerElement* e = model->Element(row);
        if (!e || !e->IsFile()) continue;
        if (m_bPrintSelection && std::find(selected.begin(), selected.end(), row) == selected.end()) continue;
        items.push_back(e);
    }
    return items;
}

bool CExplorerView::AskListPrintOptions(bool preview) {
    CDialPrintOptionsList dialog(this);
    dialog.m_nSelection = m_wndList->SelectedRows().size() > 1 ? 1 : 0;
    dialog.m_nItemSize = std::clamp(m_nPrintLayout, 0, 3);
    dialog.LoadHeaderFooterSettings();
    dialog.m_bPreview = preview ? 1 : 0;
    if (dialog.DoModal() != IDOK) return false;
    m_bPrintSelection = dialog.m_nSelection == 1;
    m_nPrintLayout = std::clamp(dialog.m_nItemSize, 0, 3);
    dialog.StoreHeaderFooterSettings();
    if (PrintableItems().empty()) {
        AppMessageBoxId(55618, 0);
        return false;
    }
    return true;
}

ThumbnailPrintJob CExplorerView::ThumbnailJob(bool preview) const {
    ThumbnailPrintJob job;
    job.items = PrintableItems();
    job.itemSize = m_nPrintLayout;
    job.headerFooter = g_settings.PrintHeaderFooter != 0;
    job.header = PrintHeaderSetting();
    job.footer = PrintFooterSetting();
    const QString folder = m_strShownFolder;
    job.expand = [folder](const QString& text, int page) { return ExpandHeaderFooterMacros(text, page, folder); };
    job.lineThree = ExplorerThumbnailLineThree;
    job.preview = preview;
    return job;
}

int CExplorerView::PrintThumbnails(QPrinter& printer, bool preview) {
    return PrintThumbnailSheets(printer, ThumbnailJob(preview));
}

void CExplorerView::OnFilePrint(bool withDialog) {
    QPrinter printer(QPrinter::HighResolution);
    StartFromAppPrinter(printer);
    printer.setDocName(m_strShownName);
    // Print without the options (and the librarian's print) ask nothing before: nothing to print
    // is said here.
    if (PrintableItems().empty()) {
        AppMessageBoxId(55618, 0);
        return;
    }
    if (withDialog && !AskThumbnailPrinter(printer, this)) return;
    // The print dialog may have stayed open long: files removed or rewritten meanwhile.
    if (!PrintRowsStillThere(*m_wndList, [this] { return PrintableItems(); })) return;
    PrintThumbnails(printer, false);
}

void CExplorerView::AddPrintCommands() {
    addCommand(32900, [this] {
        if (m_bPrintOnly) {
            // A hidden window printing a librarian folder: the presets, no options dialog; the
            // print dialog still comes, as every print's does (it asks for the file of a PDF
            // printer and says why a printer cannot take the job). Then the window closes.
            OnFilePrint(true);
            QMetaObject::invokeMethod(this, [this] {
                if (CMDIChildWnd* frame = GetParentFrame()) frame->close();
            }, Qt::QueuedConnection);
            return;
        }
        if (AskListPrintOptions(false)) OnFilePrint(true);
    });
    addCommand(57607, [this] { OnFilePrint(true); });
    addCommand(57609, [this] {
        if (!AskListPrintOptions(true)) return;
        QPrinter printer(QPrinter::HighResolution);
        StartFromAppPrinter(printer);
        ShowThumbnailPreview(printer, this, [this](QPrinter* target) { PrintThumbnails(*target, true); });
    });
    for (const int id : {32900, 57607, 57609})
        addUpdate(id, [this](CCmdUI& ui) { ui.Enable(m_wndList->Model()->rowCount() > 0); });
}
