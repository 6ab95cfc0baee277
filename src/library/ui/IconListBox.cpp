/*
 * Shows cursors as a grid of cells or as rows and runs the mouse drag that carries the selected
 * ones to other windows. The model owns the groups, the delegate paints them through off-screen
 * pictures, and the list box turns rows, selection, keys and mouse into calls on both. A drag goes
 * from a press (state 1) to a running drag (state 2) and ends in EndDrag, with its data in the
 * global g_dragRecord. FindDropTarget writes the target and the kind of transfer there, and
 * DropSelection acts on them once EndDrag has given back the mouse, the event filter and the
 * override cursor. Opening, commands and receiving go out through callbacks that may be unset.
 */
#include "library/ui/IconListBox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cursor/IconGroup.h"
#include "cursor/IconImage.h"
#include "image/DeviceBitmap.h"
#include "app/AppPrompts.h"
#include "settings/AppGlobals.h"
#include "app/ShellView.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "image/CropCanvas.h"
#include "platform/MDIChildWnd.h"
#include "platform/Document.h"
#include "settings/AppTexts.h"
#include "app/LibrarianBarBase.h"
#include "app/MainFrame.h"
#include "bars/PopupMenus.h"
#include "library/AnyFileCursors.h"
#include "library/ui/FileCulView.h"
#include "library/ui/LibraryPrompts.h"
#include "platform/View.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "util/FileUtils.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/StringTable.h"
#include "ui/AppCursors.h"
#include "ui/DrawUtil.h"
#include "ui/UiResources.h"
#include "util/Texts.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kMsgCursorFilesNotWritten = 64039;
constexpr uint32_t kDropFrame = 0xFDB64F;

// Gives 2 for a disabled list, 1 with the keyboard focus and 0 without it. PaintCell uses the
// number as an index into its colour tables, so the values cannot be renumbered alone.
int IconListFocusState(const QWidget* list) {
    if (!list->isEnabled()) return 2;
    return list->hasFocus() ? 1 : 0;
}

// A label as wide as `width` at most: one longer loses its end to "...", whole characters only.
QString EndEllipsis(const QString& text, const QFontMetrics& fm, int width) {
    if (fm.horizontalAdvance(text) <= width) return text;
    const QString ellipsis = QStringLiteral("...");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.toEnd();
    // Steps back one grapheme at a time, so an accent is not parted from its letter. Trimming
    // avoids a blank before the dots. When not even one character fits, the bare "..." is
    // returned, whatever its width.
    for (qsizetype end = graphemes.toPreviousBoundary(); end > 0; end = graphemes.toPreviousBoundary()) {
        const QString candidate = text.left(end).trimmed() + ellipsis;
        if (fm.horizontalAdvance(candidate) <= width) return candidate;
    }
    return ellipsis;
}

// Draws a label line: centred (or left-aligned) in `box`, its end elided when it does not fit.
void DrawLabel(QPainter& p, const QRect& box, int alignment, const QString& text) {
    p.drawText(box, alignment | Qt::TextSingleLine, EndEllipsis(text, p.fontMetrics(), box.width()));
}

// Bit depth as the labels show it: 32 for an alpha image whose colours count as 24 bits.
int IconListLabelBits(const CIconImage& image) {
    const int bits = ColorCountToBits(image.m_nColors, false);
    return bits == 24 && image.m_bAlpha ? 32 : ColorCountToBits(image.m_nColors, image.m_bAlpha);
}

}  // namespace

// Clips the target box to the picture, copies that part of dc into a work bitmap, draws over it
// and copies the result back, so the background is there for DrawFitted to draw upon. With x = -4
// and w = 32 the clipped part is 0 to 28, and the image is drawn at -4 in a work bitmap 28 wide.
// The scan lines of dc have to hold four bytes a pixel.
void CIconListBox::DrawIconImage(QImage& dc, CIconImage& image, int x, int y, int w, int h, bool dimmed) {
    Rect r;
    if (w <= 0 || h <= 0 || !r.Intersect(Rect(x, y, x + w, y + h), Rect(0, 0, dc.width(), dc.height()))) return;
    DeviceBitmap work = DeviceBitmap::Create(r.Width(), r.Height(), DeviceBitmap::kDisplayBits);
    if (work.IsNull()) return;
    const size_t rowBytes = 4 * static_cast<size_t>(r.Width());
    for (int j = 0; j < r.Height(); ++j)
        std::memcpy(work.ScanLine(j), dc.constScanLine(r.top + j) + 4 * static_cast<size_t>(r.left), rowBytes);
    image.DrawFitted(work, x - r.left, y - r.top, w, h, false, dimmed);
    for (int j = 0; j < r.Height(); ++j) {
        uint8_t* d = dc.scanLine(r.top + j) + 4 * static_cast<size_t>(r.left);
        const uint8_t* s = work.ScanLine(j);
        // The three colour bytes go back and the fourth keeps what dc had; in a Format_RGB32
        // picture that byte has to stay 0xFF.
        for (int i = 0; i < r.Width(); ++i, d += 4, s += 4) d[0] = s[0], d[1] = s[1], d[2] = s[2];
    }
}

namespace {

// The shared badge picture: three 11 x 11 badges side by side.
const QImage& IconListBadges() {
    static const QImage badges = orv::ui::LoadPngPicture(QStringLiteral("ICONOVERLAYSMALL"));
    return badges;
}

void IconListDrawBadge(QPainter& p, int x, int y) {
    const QImage& badges = IconListBadges();
    // Takes the middle badge, which starts at x 11. The width test also covers a picture that
    // failed to load, since a null QImage has width 0.
    if (badges.width() >= 22) p.drawImage(QPoint(x, y), badges, QRect(11, 0, 11, 11));
}

QFont IconListLabelFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(9);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// The selected background of a cell or row (R loses 2 pixels at the bottom).
void IconListSelectedBackground(QPainter& p, QRect r, uint32_t top, uint32_t bottom, uint32_t frame) {
    r.setBottom(r.bottom() - 2);
    FillGradientRect(p, r, top, bottom);
    FrameSolidRect(p, r, frame);
    p.setPen(ColorRefToQColor(kWhite));
    // White corner pixels make the frame look rounded. They have to follow the frame, which would
    // paint over them.
    for (const QPoint corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) p.drawPoint(corner);
    FrameSolidRect(p, r.adjusted(1, 1, -1, -1), kWhite);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

int CIconListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: an entry has no children, so a valid parent reports 0 rows, as the model
    // rules of Qt ask.
    return parent.isValid() ? 0 : static_cast<int>(m_groups.size());
}

QVariant CIconListModel::data(const QModelIndex& index, int role) const {
    // The delegate paints the entries itself. The text serves screen readers and the type-to-find
    // of the base view.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    const CIconGroup* group = Group(index.row());
    return group ? QVariant(orv::ToQString(group->GetName())) : QVariant();
}

// Gives nullptr for a row outside the list. The group stays the model's, so the pointer is good
// until that entry is taken out or the model is reset.
CIconGroup* CIconListModel::Group(int row) const {
    return row >= 0 && row < rowCount() ? m_groups[static_cast<size_t>(row)].get() : nullptr;
}

void CIconListModel::Insert(int row, std::unique_ptr<CIconGroup> group) {
    if (!group) return;
    // A row beyond the end appends and a negative one goes to the front. The vector may change
    // only between beginInsertRows and endInsertRows, as the selection and the caret shift their
    // rows by these calls.
    row = std::clamp(row, 0, rowCount());
    beginInsertRows({}, row, row);
    m_groups.insert(m_groups.begin() + row, std::move(group));
    endInsertRows();
}

std::unique_ptr<CIconGroup> CIconListModel::Take(int row) {
    if (row < 0 || row >= rowCount()) return nullptr;
    beginRemoveRows({}, row, row);
    // The pointer is moved out before the slot is erased, so the erase destroys an empty slot and
    // the group lives on with the caller.
    std::unique_ptr<CIconGroup> group = std::move(m_groups[static_cast<size_t>(row)]);
    m_groups.erase(m_groups.begin() + row);
    endRemoveRows();
    return group;
}

void CIconListModel::Reset(std::vector<std::unique_ptr<CIconGroup>> groups) {
    beginResetModel();
    m_groups = std::move(groups);
    // Null entries are dropped, so code that asks for the group of a valid row can use it without
    // a test.
    std::erase(m_groups, nullptr);
    endResetModel();
}

std::vector<std::unique_ptr<CIconGroup>> CIconListModel::TakeAll() {
    beginResetModel();
    std::vector<std::unique_ptr<CIconGroup>> groups = std::move(m_groups);
    // A moved-from vector has no promised content; clearing it makes rowCount() 0 before
    // endResetModel lets the views ask.
    m_groups.clear();
    endResetModel();
    return groups;
}

void CIconListModel::Changed(int row) {
    if (row < 0 || row >= rowCount()) return;
    emit dataChanged(index(row), index(row));
}

// ---------------------------------------------------------------------------------------------

class CIconListDelegate : public QStyledItemDelegate {
public:
    explicit CIconListDelegate(CIconListBox* list) : QStyledItemDelegate(list), m_pList(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return CIconListBox::MeasureItem(m_pList->m_nViewMode, m_pList->m_bShowInfo,
                                         m_pList->GetGroup(index.row()));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        CIconGroup* group = m_pList->GetGroup(index.row());
        if (!group || option.rect.isEmpty()) return;
        // The entry is painted into a picture of its own because DrawIconImage works on scan lines
        // and not through a painter. The finished picture is then copied to the view in one step.
        QImage cell(option.rect.size(), QImage::Format_RGB32);
        cell.fill(Qt::white);
        const bool selected = option.state & QStyle::State_Selected;
        if (m_pList->m_nViewMode == 3)
            PaintRow(cell, *group, index.row(), selected);
        else
            PaintCell(cell, *group, index.row(), selected);
        painter->drawImage(option.rect.topLeft(), cell);
    }

private:
    void PaintCell(QImage& cell, CIconGroup& group, int row, bool selected) const {
        const int state = IconListFocusState(m_pList);
        const bool drop = m_pList->m_nDropHighlight == row;
        const int mode = std::clamp(m_pList->m_nViewMode, 0, 2);
        // An index outside the group means that no usable format is chosen. The best one for this
        // view mode and colour class is looked up and kept in the group, so later paints skip the
        // search.
        if (group.m_nDisplayImage < 0 || group.m_nDisplayImage >= group.GetImageCount())
            group.m_nDisplayImage = group.FindBestFormat(mode, m_pList->m_nColorClass);
        CIconImage* image = group.GetImage(group.m_nDisplayImage);
        QRect r(0, 0, cell.width() - 2, cell.height());  // the rightmost 2 pixels stay white
        {
            QPainter p(&cell);
            if (selected && state != 2) {
                static constexpr uint32_t tops[] = {0xF8F8F8, 0xFDF2E8, 0xF8F8F8};
                static constexpr uint32_t bottoms[] = {0xE8E8E8, 0xFCE6C7, 0xE8E8E8};
                // The drop mark wins over the focus colour in the frame of a selected cell; an
                // unselected target gets a frame without the background.
                const uint32_t frame = drop ? kDropFrame : (state == 1 ? 0xFDDE99u : 0xDCDCDCu);
                IconListSelectedBackground(p, r, tops[state], bottoms[state], frame);
            } else if (drop) {
                FrameSolidRect(p, r.adjusted(0, 0, 0, -2), kDropFrame);
            }
        }
        if (image) {
            static constexpr int limits[] = {16, 32, 48};
            // A picture up to the limit of the mode keeps its own size, and a wider one is shrunk
            // to a square of that limit. In mode 1 without labels the cell is 48x48 and r is 46
            // wide: an image 64 wide gets s = 32 and is drawn at x = 7, y = 8. With labels, 25
            // pixels at the bottom are left out of the centring.
            const int s = std::min(image->m_nWidth, limits[mode]);
            const int areaH = r.height() - (m_pList->m_bShowInfo ? 25 : 0);
            const int x = r.left() + (r.width() - s) / 2;
            const int y = r.top() + (areaH - s) / 2;
            const bool own = s == image->m_nWidth;
            CIconListBox::DrawIconImage(cell, *image, x, y, own ? image->m_nWidth : s, own ? image->m_nHeight : s, state == 2);
        }
        QPainter p(&cell);
        if (mode > 0 && state != 2 && group.m_bAnimated) {
            // QRect::right() is the last pixel inside, so 1 is added to get the edge. In a 48x48
            // cell without labels the edges are 46 and 48, which puts the badge at 32, 32.
            const int right = r.right() + 1 - (m_pList->m_bShowInfo ? 2 : 0);
            const int bottom = r.bottom() + 1 - (m_pList->m_bShowInfo ? 24 : 0);
            IconListDrawBadge(p, right - 14, bottom - 16);
        }
        if (!m_pList->m_bShowInfo) return;
        p.setFont(IconListLabelFont());
        const int bottom = r.bottom() + 1;
        // The two label lines overlap a little in height. In mode 1 the cell is 78 high, so the
        // first line starts at 50 and the second, 12 lower, at 62; both are 62 wide.
        const QRect line1(r.left() + 3, bottom - 28, r.width() - 8, 15);
        p.setPen(ColorRefToQColor(state == 2 ? 0x808080 : 0x000000));
        DrawLabel(p, line1, Qt::AlignHCenter | Qt::AlignVCenter, FirstLine(group, row));
        p.setPen(ColorRefToQColor(state == 2 ? 0x808080 : 0x505050));
        DrawLabel(p, line1.translated(0, 12), Qt::AlignHCenter | Qt::AlignVCenter, SecondLine(group));
    }

    void PaintRow(QImage& cell, CIconGroup& group, int row, bool selected) const {
        const int state = IconListFocusState(m_pList);
        const bool drop = m_pList->m_nDropHighlight == row;
        const bool info = m_pList->m_bShowInfo;
        const QRect r = cell.rect();
        {
            QPainter p(&cell);
            const uint32_t line = state != 0 ? 0xFDDE99 : 0xDCDCDC;
            if (selected) {
                const bool strong = state != 0;
                IconListSelectedBackground(p, r, strong ? 0xFDF8F0 : 0xFCFCFC, strong ? 0xFCEFD5 : 0xF0F0F0,
                                           drop ? kDropFrame : line);
            } else {
                if (drop) FrameSolidRect(p, r.adjusted(0, 0, 0, -2), kDropFrame);
                p.setPen(ColorRefToQColor(line));
                p.drawLine(r.bottomLeft(), r.bottomRight());
            }
        }
        // Static cursors are shown in their display order. Animated ones skip this, because their
        // frames have to appear in playing order.
        if (!group.m_bAnimated) group.BuildDisplayOrder();
        int offset = 0;
        QPainter p(&cell);
        p.setFont(IconListLabelFont());
        for (int i = 0; i < group.GetImageCount(); ++i) {
            // An order list shorter than the image list is tolerated: images beyond its end are
            // taken by their plain index.
            const bool ordered = !group.m_bAnimated && i < static_cast<int>(group.m_arrDisplayOrder.size());
            CIconImage* image = group.GetImage(ordered ? static_cast<int>(group.m_arrDisplayOrder[static_cast<size_t>(i)]) : i);
            if (!image) continue;
            const int w = std::min(image->m_nWidth, info ? 200 : 240);
            const int slotW = std::max(w, info ? 44 : 16);
            // Pictures stand on a common bottom line. A single 32x32 image with labels makes a row
            // 88 high: the slot starts at 24 and is 36 high, so it ends at 60 and the picture
            // starts at 28. The rule below it lies at 64 and the caption starts at 68. A picture
            // cut to the width cap is drawn square.
            const QRect slot(8 + offset, info ? 24 : 8, slotW, r.height() - (info ? 24 + 28 : 16));
            const bool own = w == image->m_nWidth;
            const int h = own ? image->m_nHeight : w;
            CIconListBox::DrawIconImage(cell, *image, slot.left() + (slotW - w) / 2, slot.top() + slot.height() - h, w, h,
                              false);
            if (info) {
                const int slotBottom = slot.top() + slot.height();
                const QString text = group.m_bAnimated
                                         ? orv::ToQString(orv::FormatText(orv::LoadString(55329), {i + 1}))
                                         : QStringLiteral("%1x%2 %3")
                                               .arg(image->m_nWidth)
                                               .arg(image->m_nHeight)
                                               .arg(IconListLabelBits(*image));
                p.setPen(ColorRefToQColor(selected ? 0x000000 : 0x303030));
                p.drawText(QRect(slot.left(), slotBottom + 8, slotW, 16), Qt::AlignHCenter | Qt::TextSingleLine, text);
                p.fillRect(QRect(slot.left() + 2, slotBottom + 4, slotW - 4, 1),
                           ColorRefToQColor(selected ? 0x505050 : 0x646464));
            }
            offset += slotW + 16;
        }
        if (group.m_bAnimated) IconListDrawBadge(p, info ? 6 : 2, info ? 8 : 3);
        if (!info) return;
        QString title = FirstLine(group, row);
        if (group.GetImageCount() > 1) {
            title += QStringLiteral("   (");
            if (group.m_bAnimated) {
                // The first frame gives the size and depth quoted for the whole animation. It
                // needs no test for null, as this branch has more than one image.
                const CIconImage* first = group.GetImage(0);
                title += QStringLiteral("%1x%2 %3 - %4")
                             .arg(first->m_nWidth)
                             .arg(first->m_nHeight)
                             .arg(orv::ToQString(GetColorDepthName(IconListLabelBits(*first))))
                             .arg(orv::ToQString(FormatFrameCount(group.GetImageCount())));
            } else {
                title += orv::ToQString(FormatFormatCount(group.GetImageCount()));
            }
            title += QLatin1Char(')');
        }
        p.setFont(m_pList->font());
        p.setPen(ColorRefToQColor(selected ? 0x000000 : 0x303030));
        // The wider indent leaves room for the badge, which covers x 6 to 16 in a row with labels.
        const int left = group.m_bAnimated ? 22 : 10;
        DrawLabel(p, QRect(left, 6, r.width() - left - 8, r.height()), Qt::AlignLeft, title);
    }

    QString FirstLine(const CIconGroup& group, int row) const { return m_pList->ItemName(group, row); }

    static QString SecondLine(const CIconGroup& group) {
        if (group.m_bAnimated) return orv::ToQString(FormatFrameCount(group.GetImageCount()));
        if (group.GetImageCount() == 1) {
            const CIconImage* image = group.GetImage(0);
            return QStringLiteral("%1x%2 %3")
                .arg(image->m_nWidth)
                .arg(image->m_nHeight)
                .arg(orv::ToQString(GetColorDepthShortName(IconListLabelBits(*image))));
        }
        return orv::ToQString(FormatFormatCount(group.GetImageCount()));
    }

    CIconListBox* m_pList;
};

// ---------------------------------------------------------------------------------------------

CIconListBox::CIconListBox(QWidget* parent, Owner owner)
    : QListView(parent), m_pModel(new CIconListModel(this)), m_owner(owner) {
    setModel(m_pModel);
    setItemDelegate(new CIconListDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSpacing(0);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFrameShape(QFrame::NoFrame);
    // The item drag of the toolkit stays off, because the mouse handlers below run a drag of their
    // own with its own targets and cursors.
    setDragEnabled(false);
    // While a drag runs, this tick checks that the viewport still holds the mouse and scrolls the
    // list or tree under it.
    m_dragTimer.setInterval(70);
    connect(&m_dragTimer, &QTimer::timeout, this, [this] { OnDragTimer(); });
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(pal);
    // A changed number of entries can add or remove a column, so the need for the sideways bar is
    // worked out again after inserts, removals and resets.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_pModel, signal, this, [this] { FitGridScrollBar(); });
    connect(m_pModel, &QAbstractItemModel::modelReset, this, [this] { FitGridScrollBar(); });
    Create(m_nViewMode);
}

namespace {

// Hands every event of the program to the list while its drag runs.
class CIconListDragWatch : public QObject {
public:
    explicit CIconListDragWatch(std::function<bool(QObject*, QEvent*)> watch) : m_watch(std::move(watch)) {}
    // Returning true swallows the event, so its receiver does not get it.
    bool eventFilter(QObject* receiver, QEvent* event) override { return m_watch(receiver, event); }

private:
    std::function<bool(QObject*, QEvent*)> m_watch;
};

}  // namespace

CIconListBox::~CIconListBox() {
    // The event filter and the override cursor act on the whole program. A list destroyed in the
    // middle of a drag has to take them back, or the drag cursor would stay.
    if (m_nPressState == 2) EndDrag(false);
}

void CIconListBox::Create(int viewMode) {
    // -1 keeps the present mode and lays the list out anew, as after a change of other display
    // settings; other values are held to 0 to 3.
    if (viewMode != -1) m_nViewMode = std::clamp(viewMode, 0, 3);
    const bool rows = m_nViewMode == 3;
    setFlow(QListView::TopToBottom);
    // Grid modes fill a column from top to bottom, wrap into the next and scroll sideways. Rows do
    // not wrap, and their sizes differ from cursor to cursor.
    setWrapping(!rows);
    setUniformItemSizes(!rows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(rows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < GetCount(); ++i) GetGroup(i)->FreeCompressedData();
    FitGridScrollBar();
    doItemsLayout();
    viewport()->update();
}

// The toolkit's own reserve for a sideways scroll bar would take a cell from every column: the
// bar is shown only when the columns do not fit beside each other.
void CIconListBox::FitGridScrollBar() {
    if (m_nViewMode == 3) return;  // rows scroll up and down
    const QSize cell = MeasureItem(m_nViewMode, m_bShowInfo, nullptr);
    // The contents rectangle includes the space of the scroll bar, so showing the bar does not
    // change the result and the bar cannot flicker on and off.
    const QSize room = contentsRect().size();
    // With labels in mode 1 a cell is 72x78. In a room of 300x240, three fit in a column, so 20
    // cursors need (20 + 2) / 3 = 7 columns, 504 pixels wide, and the bar is shown. The lower
    // limit of 1 avoids a division by zero when the room is lower than a cell.
    const int perColumn = std::max(1, room.height() / cell.height());
    const int columns = (GetCount() + perColumn - 1) / perColumn;
    const Qt::ScrollBarPolicy policy = columns * cell.width() > room.width() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    // Changing the policy resizes the viewport and leads back here through resizeEvent. This test
    // ends that round and saves a needless layout.
    if (horizontalScrollBarPolicy() == policy) return;
    setHorizontalScrollBarPolicy(policy);
    doItemsLayout();
}

void CIconListBox::resizeEvent(QResizeEvent* event) {
    // The bar is settled first, so the base class lays the columns out for the final height.
    FitGridScrollBar();
    QListView::resizeEvent(event);
}

uint32_t CIconListBox::identify(int message) const {
    if (message != VTM_IDENTIFYICONLIST) return 0;
    switch (m_owner) {
        case kOwnerLibraryView: return DropAnswer::kLibraryCursorList;
        case kOwnerProgramView: return DropAnswer::kProgramCursorList;
        case kOwnerLibrarian: return DropAnswer::kLibrarianCursorList;
        default: return 0;
    }
}

bool CIconListBox::ReceiveDrop() { return m_fnReceiveDrop && m_fnReceiveDrop(); }

int CIconListBox::GetCount() const { return m_pModel->rowCount(); }

CIconGroup* CIconListBox::GetGroup(int index) const { return m_pModel->Group(index); }

void CIconListBox::AddIconImageItem(const CIconGroup& group, int* position) {
    AddGroupItem(std::make_unique<CIconGroup>(group), position);
}

void CIconListBox::AddCursorObjectItem(const CursorImageSource* document, int* position) {
    auto group = std::make_unique<CIconGroup>(document);
    // A document that yields no image adds no entry, and *position then stays as it was.
    if (group->GetImageCount() > 0) AddGroupItem(std::move(group), position);
}

// Takes over the group and inserts it at *position, or appends it when position is null or holds
// -1. The index moves on after an insert, so repeated calls keep their order: starting at 2, three
// cursors land at 2, 3 and 4 and *position ends at 5. The new entry joins the selection without
// clearing it, and an appended one is scrolled into view.
void CIconListBox::AddGroupItem(std::unique_ptr<CIconGroup> copy, int* position) {
    if (position && *position != -1) {
        const int at = std::clamp(*position, 0, GetCount());
        InsertGroup(at, std::move(copy));
        SetSel(at, true);
        ++*position;
    } else {
        const int at = GetCount();
        InsertGroup(at, std::move(copy));
        SetSel(at, true);
        SetTopIndex(at);
    }
}

void CIconListBox::InsertGroup(int index, std::unique_ptr<CIconGroup> group) { m_pModel->Insert(index, std::move(group)); }

std::unique_ptr<CIconGroup> CIconListBox::TakeGroup(int index) { return m_pModel->Take(index); }

// The group handed back by Take is dropped here and so destroyed; a pointer to it from GetGroup
// must not be used afterwards.
void CIconListBox::DeleteItem(int index) { m_pModel->Take(index); }

// Replaces the whole content. The groups are moved out and the caller's array is left empty; null
// entries are dropped by Reset, so the count returned can be smaller than the array was. The first
// cursor becomes both selected and caret.
int CIconListBox::FillFromArray(IconGroupArray& array) {
    std::vector<std::unique_ptr<CIconGroup>> groups;
    groups.reserve(array.size());
    for (auto& group : array) groups.push_back(std::move(group));
    array.clear();
    m_pModel->Reset(std::move(groups));
    if (GetCount() > 0) {
        SetSel(0, true);
        SetCaretIndex(0);
    }
    viewport()->update();
    return GetCount();
}

int CIconListBox::LoadFromFile(const std::filesystem::path& path) {
    IconGroupArray array;
    LoadCursorsFromFile(array, path);
    return FillFromArray(array);
}

std::vector<std::unique_ptr<CIconGroup>> CIconListBox::TakeAllGroups() { return m_pModel->TakeAll(); }

// Looks an entry up by the id of its group, which goes with it when its row changes. *index is
// written on a hit and left alone otherwise.
CIconGroup* CIconListBox::FindItemByKey(int key, int* index) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (GetGroup(i)->m_nId != key) continue;
        if (index) *index = i;
        return GetGroup(i);
    }
    return nullptr;
}

QString CIconListBox::ItemName(const CIconGroup& group, int row) const {
    if (!m_bProgramFile) return orv::ToQString(group.GetName());
    // The number comes from the row and is not stored: row 2 is captioned with 3, and with 2 once
    // an entry before it is removed. A resource name follows in quotes.
    QString text = orv::ToQString(orv::FormatText(orv::LoadString(55473), {row + 1}));
    if (!group.m_strResourceName.empty())
        text += QStringLiteral(" - \"%1\"").arg(orv::ToQString(group.m_strResourceName));
    return text;
}

void CIconListBox::UpdateItemImage(int key, const CursorImageSource* document) {
    int index = -1;
    CIconGroup* group = FindItemByKey(key, &index);
    if (!group) return;
    group->SetFromCursorDoc(document);
    ItemChanged(index);
}

void CIconListBox::ItemChanged(int index) {
    m_pModel->Changed(index);
    if (m_nViewMode == 3) doItemsLayout();  // a row's height follows its formats
}

// The point is in viewport coordinates; a global position has to be mapped first, as
// FindDropTarget does. Empty space gives -1.
int CIconListBox::ItemFromPoint(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

void CIconListBox::RedrawItem(int index, bool highlight) {
    if (index == -1) return;
    m_nDropHighlight = highlight ? index : -1;
    // repaint() paints at once, while the highlight index is still set. With update() the painting
    // would come after the reset to -1 and the mark would not be seen.
    viewport()->repaint(visualRect(m_pModel->index(index)));
    m_nDropHighlight = -1;
}

std::vector<int> CIconListBox::GetSelectedIndices() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) rows.push_back(index.row());
    // The selection model promises no order. Callers take front() as the topmost entry and compare
    // whole lists, so the rows are sorted.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CIconListBox::GetSelCount() const { return static_cast<int>(selectionModel()->selectedIndexes().size()); }

bool CIconListBox::GetSel(int index) const { return selectionModel()->isSelected(m_pModel->index(index)); }

void CIconListBox::SetSel(int index, bool select) {
    if (index < 0 || index >= GetCount()) return;
    selectionModel()->select(m_pModel->index(index),
                             select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void CIconListBox::SelItemRange(bool select, int first, int last) {
    // The ends may come in either order, 7 to 3 being the same as 3 to 7, and are cut to the list.
    // In an empty list `last` becomes -1 and nothing is selected.
    if (first > last) std::swap(first, last);
    first = std::max(first, 0);
    last = std::min(last, GetCount() - 1);
    if (first > last) return;
    selectionModel()->select(QItemSelection(m_pModel->index(first), m_pModel->index(last)),
                             select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void CIconListBox::SelectAll() { SelItemRange(true, 0, GetCount() - 1); }

void CIconListBox::DeselectAll() { selectionModel()->clearSelection(); }

int CIconListBox::GetCaretIndex() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

void CIconListBox::SetCaretIndex(int index) {
    // NoUpdate moves the caret and leaves the selection as it is, which plain setCurrentIndex of
    // the view would not.
    if (index >= 0 && index < GetCount())
        selectionModel()->setCurrentIndex(m_pModel->index(index), QItemSelectionModel::NoUpdate);
}

void CIconListBox::SetTopIndex(int index) {
    if (index >= 0 && index < GetCount()) scrollTo(m_pModel->index(index), QAbstractItemView::PositionAtTop);
}

// Grid cells have fixed sizes and do not look at the group, so FitGridScrollBar can pass null. A
// row is 16 plus 8 and the width for every image, and as high as the tallest plus 16, or 56 with
// labels, up to 255. Images of 32x32 and 48x48 with labels give 16 + 40 + 56 = 112 by 48 + 56 =
// 104.
QSize CIconListBox::MeasureItem(int viewMode, bool showInfo, const CIconGroup* group) {
    if (viewMode >= 0 && viewMode <= 2) {
        static constexpr int sides[] = {32, 48, 60};
        static constexpr int infoHeights[] = {62, 78, 90};
        return showInfo ? QSize(72, infoHeights[viewMode]) : QSize(sides[viewMode], sides[viewMode]);
    }
    if (!group) return QSize(16, 16);
    int width = 16, height = 0;
    for (int i = 0; i < group->GetImageCount(); ++i) {
        const CIconImage* image = group->GetImage(i);
        width += image->m_nWidth + 8;
        height = std::max(height, image->m_nHeight);
    }
    height += 16 + (showInfo ? 40 : 0);
    return QSize(width, std::min(height, 255));
}

void CIconListBox::contextMenuEvent(QContextMenuEvent* event) {
    if (m_owner != kOwnerLibrarian) {
        // Ignoring the event hands it to the parent widget, so a list in a window leaves the menu
        // to that window.
        event->ignore();
        return;
    }
    // No menu opens while a widget holds the mouse, as in a running drag.
    if (QWidget::mouseGrabber()) return;
    // Its commands go through the main window, which hands them to the librarian bar.
    std::unique_ptr<QMenu> menu(LoadPopupMenu(26, this));
    if (!menu) return;
    if (!menu->actions().isEmpty()) menu->setDefaultAction(menu->actions().front());
    TrackPopupMenu(menu.get(), event->globalPos());
}

// A press on a selected entry keeps the selection (it may be dragged); the release decides.
void CIconListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        if (event->button() == Qt::RightButton) {
            setFocus(Qt::MouseFocusReason);
            const int item = ItemFromPoint(event->position().toPoint());
            // A right click inside the selection keeps it, so that the menu can act on all of it;
            // one outside selects the entry alone.
            if (item >= 0 && !GetSel(item)) {
                DeselectAll();
                SetSel(item, true);
                SetCaretIndex(item);
            }
            return;
        }
        QListView::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    CDragRecord& r = g_dragRecord;
    // The record names this list as the source from the press on, and targets left from an earlier
    // drag are cleared.
    r.pDragSourceList = this;
    r.pDropIconList = nullptr;
    r.pPrevDropIconList = nullptr;
    m_ptPress = point;
    setFocus(Qt::MouseFocusReason);
    m_bCtrlClickSelected = false;
    // A single selected entry becomes the start of a Shift range, even if it was selected from the
    // keyboard or by code.
    if (GetSelCount() == 1) m_nAnchor = GetSelectedIndices().front();
    const int item = ItemFromPoint(point);
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::ControlModifier) {
        if (item >= 0 && !GetSel(item)) {
            SetSel(item, true);
            // Remembered for the release, which would otherwise take the entry just selected by
            // this Ctrl press out again.
            m_bCtrlClickSelected = true;
        }
        if (item >= 0) m_nAnchor = item;
    } else if (mods & Qt::ShiftModifier) {
        // With the anchor at 2, a Shift press on 5 selects 2 to 5 and adds them to the selection.
        // The anchor then moves to 5, so the next range starts there.
        if (item >= 0 && !GetSel(item) && m_nAnchor != -1) SelItemRange(true, m_nAnchor, item);
        if (item >= 0) m_nAnchor = item;
    }
    m_pressSnapshot = GetSelectedIndices();
    // The base class is passed over here, because it would reduce a multiple selection to the
    // pressed entry before a drag could carry all of it.
    if (item >= 0 && GetSel(item)) {
        m_nPressState = 1;
        SetCaretIndex(item);
        return;
    }
    QListView::mousePressEvent(event);
    // The base class has changed the selection, so the snapshot that a drag would carry is taken
    // again.
    m_pressSnapshot = GetSelectedIndices();
    if (item >= 0 && GetSel(item)) m_nPressState = 1;
}

void CIconListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (m_nPressState == 2 && event->button() == Qt::LeftButton) {
        EndDrag(true);
        m_pressSnapshot.clear();
        return;
    }
    if (m_nPressState != 1 || event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    m_nPressState = 0;
    const int item = ItemFromPoint(event->position().toPoint());
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
    if (item >= 0 && !shift && !ctrl) {
        // A plain click that did not become a drag reduces the selection to its entry. When that
        // entry was the whole selection already, nothing is touched.
        if (m_pressSnapshot != std::vector<int>{item}) {
            DeselectAll();
            SetSel(item, true);
        }
        SetCaretIndex(item);
    } else if (item >= 0 && ctrl && !shift) {
        // A Ctrl click takes a selected entry out, except when this same press put it in or when
        // it is the last one selected.
        if (!m_bCtrlClickSelected && GetSel(item) && GetSelCount() > 1) SetSel(item, false);
    }
    m_pressSnapshot.clear();
}

void CIconListBox::mouseMoveEvent(QMouseEvent* event) {
    if (m_nPressState == 1 && (event->buttons() & Qt::LeftButton)) {
        // The drag starts once the mouse leaves the square of press - 5 .. press + 4.
        const QPoint d = event->position().toPoint() - m_ptPress;
        // BeginDrag sets state 2, so the block below already tracks this same mouse event.
        if (d.x() < -5 || d.x() > 4 || d.y() < -5 || d.y() > 4) BeginDrag();
    }
    if (m_nPressState == 2) {
        TrackDrag(event->globalPosition().toPoint());
        return;
    }
    // Rubber-band and drag selection of the base list do not belong to this list.
    if (m_nPressState == 1 || (event->buttons() & Qt::LeftButton)) return;
    QListView::mouseMoveEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The drag of the selection

void CIconListBox::BeginDrag() {
    // Fills the shared record for a new drag and takes hold of the mouse, the event stream and the
    // cursor. EndDrag gives these back, so whatever is added here has to be undone there.
    CDragRecord& r = g_dragRecord;
    m_nPressState = 2;
    r.nDragState = 2;
    r.bFromCursorList = true;
    r.pDragSourceList = this;
    // The entries carried are those of the press, whatever the selection has become since.
    r.dragSelItems = m_pressSnapshot;
    r.bCtrlClickSelected = m_bCtrlClickSelected;
    r.nDropIconIndex = r.nPrevDropIconIndex = r.nDropLibrarianItem = r.nLastDropLibrarianItem = -1;
    r.pDropIconList = r.pPrevDropIconList = nullptr;
    r.nTransferSource = kTransferNone;
    r.nAutoScrollTicks = 0;
    r.pAutoScrollWnd = nullptr;
    // The viewport takes the grab: the scroll area itself passes mouse events on unhandled.
    viewport()->grabMouse();
    if (!m_pDragWatch)
        m_pDragWatch = std::make_unique<CIconListDragWatch>([this](QObject* o, QEvent* e) { return WatchDragEvent(o, e); });
    qApp->installEventFilter(m_pDragWatch.get());
    // Pushes one override cursor. UpdateDragCursor exchanges that one and EndDrag pops it, so the
    // program's stack stays balanced.
    QApplication::setOverrideCursor(GetStdCursorNo());
    m_dragTimer.start();
}

bool CIconListBox::WatchDragEvent(QObject* receiver, QEvent* event) {
    // Sees the events of the whole program while the drag runs; true swallows one, false lets it
    // pass.
    if (m_nPressState != 2) return false;
    // Mouse and key events reach a window first and then its widget: the widget's turn counts.
    const bool widget = receiver->isWidgetType();
    switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            if (!widget) return false;
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const bool drop = mouse->button() == Qt::LeftButton;
            // The target is worked out once more at the point of release, as the mouse may have
            // moved since the last move event. Another button ends the drag without a drop.
            if (drop) TrackDrag(mouse->globalPosition().toPoint());
            EndDrag(drop);
            m_pressSnapshot.clear();
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A press while dragging: the release went elsewhere.
            if (widget) EndDrag(false);
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            if (!widget) return false;
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                // Escape ends the drag and is swallowed, so that no window takes it as a command
                // of its own.
                if (event->type() == QEvent::KeyPress) EndDrag(false);
                return true;
            }
            if (key->key() == Qt::Key_Control) UpdateDragCursor();
            return false;
        }
        case QEvent::UngrabMouse:
            if (receiver == viewport()) EndDrag(false);
            return false;
        case QEvent::ApplicationStateChange:
            // When the user switches to another program the release would go there, so the drag is
            // dropped.
            if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
                EndDrag(false);
            return false;
        default: return false;
    }
}

// Works out what a release at this point would do and writes it to the drag record. The target
// fields are reset first, so one that the mouse has left cannot receive the drop. The branches try
// cursor lists, the librarian's tree, its file list, a File Browser list and a cursor window in
// that order; with no match the drop stays forbidden.
bool CIconListBox::FindDropTarget(const QPoint& globalPos) {
    CDragRecord& r = g_dragRecord;
    // The cursors of a program file are copied by default; those of a library, in a library
    // window or in the librarian, move (Ctrl copies).
    r.bDragCopy = m_owner != kOwnerLibrarian && m_owner != kOwnerLibraryView;
    r.bDropAllowed = false;
    r.nTransferSource = kTransferNone;
    r.pDropIconList = nullptr;
    r.nDropIconIndex = -1;
    r.ptDragCursor = globalPos;
    r.pDropCursorView = nullptr;
    r.pDropExplorerList = nullptr;
    QWidget* under = QApplication::widgetAt(globalPos);
    QWidget* target = DropTargetWidget(under);
    CLibrarianBarBase* bar = g_pMainFrame ? g_pMainFrame->LibrarianBar() : nullptr;
    // The former tree node is kept for the comparison at the end, so the tree is told about a
    // highlight when the node changes and not on each mouse move.
    const QModelIndex highlighted = r.hDropTreeItem;
    r.hDropTreeItem = QPersistentModelIndex();
    auto* list = dynamic_cast<CIconListBox*>(target);
    if (list && list->m_owner == kOwnerLibraryView && list->m_fnReceiveDrop) {
        r.bDropAllowed = true;
        r.nTransferSource = kTransferCursorsToLibraryWindow;
        r.pDropIconList = list;
        // Empty space gives -1, and the drop is allowed there too.
        r.nDropIconIndex = list->ItemFromPoint(list->viewport()->mapFromGlobal(globalPos));
    } else if (list && list->m_owner == kOwnerLibrarian && list->m_fnReceiveDrop && list->isEnabled()) {
        // The librarian's cursor list: the cursors go into the library it shows, but never onto
        // the dragging list's own caret entry.
        const int at = list->ItemFromPoint(list->viewport()->mapFromGlobal(globalPos));
        // With the caret at 3 a drop of the librarian's own cursors on entry 3 is refused, while
        // entry 4 or the empty space is accepted.
        if (list != this || at < 0 || at != GetCaretIndex()) {
            r.bDropAllowed = true;
            r.nTransferSource = kTransferCursorsToLibrarianList;
            r.pDropIconList = list;
            r.nDropIconIndex = at;
        }
    } else if (IdentifyWidget(under, VTM_IDENTIFYTREE) == DropAnswer::kLibrarianTree) {
        // A library node of the librarian's tree: the cursors go in front of its own.
        auto* tree = qobject_cast<QAbstractItemView*>(target);
        const QModelIndex node = tree ? tree->indexAt(tree->viewport()->mapFromGlobal(globalPos)) : QModelIndex();
        if (bar && node.isValid() && bar->GetTreeItemKind(node) == 5) {
            r.bDropAllowed = true;
            r.nTransferSource = kTransferCursorsToLibrarianFolder;
            r.hDropTreeItem = node;
            // The librarian takes only its own list's cursors out: a window's go in as copies.
            if (m_owner != kOwnerLibrarian) r.bDragCopy = true;
        }
    } else if (m_owner != kOwnerLibrarian && bar && !bar->IsLibraryShown() &&
               IdentifyWidget(under, VTM_IDENTIFYFILELIST) == DropAnswer::kLibrarianList) {
        // The librarian's file list: the cursors are written into its folder as files (a copy).
        r.bDropAllowed = true;
        r.nTransferSource = kTransferCursorsToLibrarianFiles;
        r.bDragCopy = true;
    } else if (IdentifyWidget(under, VTM_IDENTIFYFILELIST) == DropAnswer::kExplorerList) {
        // A File Browser's list: the cursors are written there as files (always a copy).
        r.bDropAllowed = true;
        r.nTransferSource = kTransferCursorsToExplorerList;
        r.pDropExplorerList = target;
        r.bDragCopy = true;
    } else if (IdentifyWidget(under, VTM_IDENTIFYCURSORVIEW) == DropAnswer::kCursorView) {
        // A cursor window: the cursor becomes one picture there; its window comes to the front.
        auto* view = dynamic_cast<CView*>(target);
        // This happens while the mouse is still hovering, before any release, so the user sees the
        // window that would take the picture.
        if (CMDIChildWnd* frame = view ? view->GetParentFrame() : nullptr; frame && frame->mdiArea())
            frame->mdiArea()->setActiveSubWindow(frame);
        r.bDropAllowed = true;
        r.nTransferSource = kTransferCursorsToCursorView;
        r.pDropCursorView = target;
        r.bDragCopy = true;
    }
    // The library node under the mouse carries the tree's drop highlight.
    if (bar && QModelIndex(r.hDropTreeItem) != highlighted) bar->SetTreeDropHighlight(r.hDropTreeItem);
    return r.bDropAllowed;
}

void CIconListBox::TrackDrag(const QPoint& globalPos) {
    // The target has to be found first: the mark and the cursor below both show what it wrote to
    // the record.
    FindDropTarget(globalPos);
    const CDragRecord& r = g_dragRecord;
    ShowDropMark(dynamic_cast<CIconListBox*>(r.pDropIconList.data()), r.nDropIconIndex);
    UpdateDragCursor();
}

void CIconListBox::UpdateDragCursor() {
    const CDragRecord& r = g_dragRecord;
    if (m_nPressState != 2) return;
    const bool many = r.dragSelItems.size() >= 2;
    // Ctrl is read from the keyboard as it is now, so the cursor changes without a mouse move. The
    // record keeps its own flag until EndDrag settles it.
    const bool copy = r.bDragCopy || (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    QCursor cursor = !r.bDropAllowed ? GetStdCursorNo()
                     : copy          ? (many ? GetDragCopyManyCursor() : GetDragCopyCursor())
                                     : (many ? GetDragMoveManyCursor() : GetDragMoveCursor());
    QApplication::changeOverrideCursor(cursor);
}

void CIconListBox::ShowDropMark(CIconListBox* list, int index) {
    CDragRecord& r = g_dragRecord;
    // Mouse moves within one entry end here, which saves two repaints for each of them. Otherwise
    // the old mark is wiped before the new place is remembered.
    if (r.pPrevDropIconList.data() == list && r.nPrevDropIconIndex == index) return;
    if (auto* old = dynamic_cast<CIconListBox*>(r.pPrevDropIconList.data())) old->RedrawItem(r.nPrevDropIconIndex, false);
    if (list) list->RedrawItem(index, true);
    r.pPrevDropIconList = list;
    r.nPrevDropIconIndex = index;
}

void CIconListBox::OnDragTimer() {
    if (m_nPressState != 2) return;
    // The grab can pass to another widget with no release reaching this list, so the timer looks
    // for itself.
    if (QWidget::mouseGrabber() != viewport()) {
        EndDrag(false);  // someone else took the mouse
        return;
    }
    // A mouse at rest sends no move events, so the position is asked for; scrolling near an edge
    // goes on without movement.
    const QPoint global = QCursor::pos();
    QWidget* under = DropTargetWidget(QApplication::widgetAt(global));
    // Trees scroll a line, cursor lists a column on every other tick, when the mouse rests near an edge.
    if (AutoScrollTick(under) && under) AutoScrollDropTarget(under, global, g_dragRecord.nAutoScrollTicks);
}

// Both the drop and the cancelled drag end here. A second call finds the state already 0 and
// returns, so callers need not know whether the drag is still running.
void CIconListBox::EndDrag(bool drop) {
    CDragRecord& r = g_dragRecord;
    if (m_nPressState != 2) return;
    // Set before the mouse is released: that release sends UngrabMouse, which would lead back into
    // this function if the drag still counted as running.
    m_nPressState = 0;
    if (m_pDragWatch) qApp->removeEventFilter(m_pDragWatch.get());
    m_dragTimer.stop();
    if (QWidget::mouseGrabber() == viewport()) viewport()->releaseMouse();
    QApplication::restoreOverrideCursor();
    r.nDragState = 0;
    ShowDropMark(nullptr, -1);
    if (r.hDropTreeItem.isValid())
        if (CLibrarianBarBase* bar = g_pMainFrame ? g_pMainFrame->LibrarianBar() : nullptr) bar->SetTreeDropHighlight({});
    if (drop && r.bDropAllowed) {
        // Ctrl counts as it is at the moment of the drop. It can turn a move into a copy but not a
        // copy into a move.
        if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) r.bDragCopy = true;
        // Runs after the mouse and the cursor are given back, since it can open questions that
        // need both. The record is emptied after it, because the drop reads the kind of transfer
        // from there.
        DropSelection();
    }
    r.dragSelItems.clear();
    r.bDropAllowed = false;
    r.nTransferSource = kTransferNone;
}

// The picture a cursor becomes when it is dropped on a cursor window: an animated cursor's frames
// side by side; of a static cursor the deepest format, the smallest of those (a sorted copy of
// the group, so the list keeps its order).
PackedDib CIconListBox::DropPicture(const CIconGroup& group) {
    if (group.GetImageCount() == 0) return {};
    if (group.m_bAnimated) {
        const CIconImage* first = group.GetImage(0);
        // Four frames of 32x32 make a strip of 128x32, with frame j at x = 32 * j. The first frame
        // sets the size for all of them.
        PackedDib strip = CreateDib(first->m_nWidth * group.GetImageCount(), first->m_nHeight, 32);
        if (!strip) return {};
        for (int j = 0; j < group.GetImageCount(); ++j)
            PasteDibAt(strip, group.GetImage(j)->RenderDib32(), first->m_nWidth * j, 0);
        return strip;
    }
    CIconGroup sorted(group);
    sorted.SortImages();
    return sorted.GetImage(sorted.GetImageCount() - 1)->RenderDib32();
}

void CIconListBox::DropSelection() {
    CDragRecord& r = g_dragRecord;
    switch (r.nTransferSource) {
        case kTransferCursorsToLibraryWindow:
        case kTransferCursorsToLibrarianList:
            if (auto* target = dynamic_cast<CIconListBox*>(r.pDropIconList.data())) {
                // Cursors that leave a library window take the edits of its cursor windows along
                // first: a window left on a cursor that is gone could not write it back.
                auto* library = dynamic_cast<CFileCulView*>(parentWidget());
                // The question is asked for a move out of a library window into a different list;
                // a copy leaves the original in place. If the user cancels, the drop is given up
                // and nothing has moved.
                if (!r.bDragCopy && target != this && m_owner == kOwnerLibraryView && library &&
                    !library->SaveLibraryDocsPrompt())
                    break;
                target->ReceiveDrop();
            }
            break;
        case kTransferCursorsToLibrarianFolder:
            // The bar is called before the node is cleared, as the record says which library the
            // cursors were dropped on.
            if (CLibrarianBarBase* bar = g_pMainFrame ? g_pMainFrame->LibrarianBar() : nullptr) bar->AddToLibrarian();
            r.hDropTreeItem = QPersistentModelIndex();
            break;
        case kTransferCursorsToLibrarianFiles:
            // What could not be written is said by the save; the librarian's watch lists the rest.
            if (CLibrarianBarBase* bar = g_pMainFrame ? g_pMainFrame->LibrarianBar() : nullptr)
                SaveSelectionAs(true, bar->CurrentFolder());
            break;
        case kTransferCursorsToExplorerList:
            // The browser is told about new files when the save reports that something was
            // written; a cancelled question leaves it as it is.
            if (auto* explorer = dynamic_cast<CExplorerListCtrl*>(r.pDropExplorerList.data());
                explorer && explorer->Owner() && explorer->Owner()->ListOwnerKind() == DragSourceKind::explorer &&
                SaveSelectionAs(false, QString::fromStdString(explorer->Owner()->GetListOwnerFolder())))
                explorer->Owner()->OnFilesAdded();
            break;
        case kTransferCursorsToCursorView: {
            const std::vector<int> selected = GetSelectedIndices();
            CShellView* view = ShellViewOf(dynamic_cast<CView*>(r.pDropCursorView.data()));
            if (!view || selected.empty()) break;
            // A library's cursor windows and its file are brought up to date first.
            if (auto* library = dynamic_cast<CFileCulView*>(parentWidget()); library && m_owner == kOwnerLibraryView)
                library->SaveChangesPrompt(false);
            // Of several cursors dragged, the topmost selected one is inserted. An empty picture
            // is not handed on, but the view gets the focus all the same.
            const PackedDib picture = DropPicture(*GetGroup(selected.front()));
            if (picture) view->InsertImage(picture);
            r.pDropCursorView->setFocus();
            r.pDropCursorView = nullptr;
            break;
        }
        default: break;
    }
}

// Writes the selected cursors into the folder, as one library (mode 1) or as separate .cur and
// .ani files (mode 0). True means that at least one file was written. It gives up at once with
// nothing selected, no writer or no folder.
bool CIconListBox::SaveSelectionAs(bool intoLibrarian, const QString& folder) {
    const std::vector<int> selected = GetSelectedIndices();
    auto* owner = dynamic_cast<CFileCulView*>(parentWidget());
    CLibrarianBarBase* bar = g_pMainFrame ? g_pMainFrame->LibrarianBar() : nullptr;
    // A library window writes with its own writer; the librarian's list with the bar's.
    std::function<bool(const QString&, const std::vector<int>&)> write = m_fnWriteLibrary;
    if (owner) write = [owner](const QString& path, const std::vector<int>& indices) { return owner->WriteLibrary(path, &indices); };
    if (selected.empty() || !write || folder.isEmpty()) return false;
    // The name proposed is that of the library the cursors come from, without folder and
    // extension, or the last name typed when that library has no path yet.
    QString proposal = owner ? (owner->GetDocument() ? owner->GetDocument()->GetPathName() : QString())
                             : (bar ? bar->ShownLibraryPath() : QString());
    if (proposal.isEmpty()) proposal = g_dragRecord.strLastLibraryName;
    else proposal = QFileInfo(proposal).completeBaseName();
    QString name = proposal;
    int mode = selected.size() > 1 ? 1 : 0;
    for (;;) {
        if (!LibraryPrompts().CursorsDestination(intoLibrarian, name, mode)) return false;
        if (mode == 0) break;
        if (name != proposal) g_dragRecord.strLastLibraryName = name;
        // One safe file name: nothing of the typed name can lead out of the folder.
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty()) {
            QApplication::beep();
            return false;
        }
        QString base = CursorFileComponent(orv::ToStdString(trimmed));
        // An extension typed along is cut before .cul is added, so "Tools.cul" does not become
        // "Tools.cul.cul". A dot in first place is kept, as cutting there would leave an empty
        // name.
        if (const int dot = base.lastIndexOf(QLatin1Char('.')); dot > 0) base.truncate(dot);
        const QString path = QDir(folder).filePath(base + QStringLiteral(".cul"));
        // What the question showed is what is replaced: a change meanwhile is asked about again.
        COverwriteTarget target(path);
        const TargetAnswer answer = target.Settle([](const QString& file) {
            return Prompts().Message(AppFormat(55279, {file}), MB_YESNO | MB_ICONEXCLAMATION);
        });
        // The answer "other" goes round again and asks for a new name, starting from the one just
        // typed.
        if (answer == TargetAnswer::other) continue;
        if (answer == TargetAnswer::stop) return false;
        return write(path, selected);
    }
    // Each cursor that cannot be written is named with the system's reason; those written stay.
    bool wrote = false;
    QStringList refused;
    for (const int index : selected) {
        const CIconGroup* group = GetGroup(index);
        const char* ext = group->m_bAnimated ? "ani" : "cur";
        const QString name = CursorFileComponent(group->m_strName) + QLatin1Char('.') + QLatin1String(ext);
        orv::ClearFileError();
        // Both error sources are cleared before each cursor, so the reason given below belongs to
        // this one and not to an earlier failure.
        errno = 0;
        const std::string path = MakeNumberedFileName(orv::ToStdString(folder),
                                                      orv::ToStdString(CursorFileComponent(group->m_strName)), ext);
        const bool ok = !path.empty() && (group->m_bAnimated ? group->SaveAsAniFile(path) : group->SaveAsCurFile(path));
        if (ok) {
            wrote = true;
            continue;
        }
        // The recorded file error comes first, then errno, and EIO when neither says anything, so
        // the message has a reason in every case.
        const int error = orv::LastFileError().error ? orv::LastFileError().error : errno ? errno : EIO;
        refused << QStringLiteral("%1 (%2)").arg(path.empty() ? name : QFileInfo(orv::ToQString(path)).fileName(),
                                                 QString::fromStdString(orv::FileErrorWords(error)));
    }
    orv::ClearFileError();  // each is named below
    if (!refused.isEmpty())
        Prompts().Message(AppFormat(kMsgCursorFilesNotWritten, {folder, refused.join(QLatin1Char('\n'))}), MB_ICONHAND);
    return wrote;
}

bool CIconListBox::FocusLibrarian() {
    // False tells the caller that the focus did not move and the key is still to be handled.
    if (m_owner == kOwnerLibrarian || !g_pMainFrame || !g_pMainFrame->IsLibrarianVisible() ||
        !g_pMainFrame->LibrarianBar())
        return false;
    g_pMainFrame->LibrarianBar()->setFocus(Qt::TabFocusReason);
    return true;
}

bool CIconListBox::event(QEvent* event) {
    // Tab goes from a window's list to the librarian, not along the window's own controls.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Tab is caught here because QWidget::event turns it into a focus change before
        // keyPressEvent could see it.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && FocusLibrarian()) return true;
    }
    // Del and F6 act on this list's own cursors, though the window's menu shows them too (the
    // librarian's list is not the active window's).
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_F6) && key->modifiers() == Qt::NoModifier) {
            // Accepting the override makes Qt deliver the key to keyPressEvent instead of firing
            // the menu shortcut with the same key.
            key->accept();
            return true;
        }
    }
    return QListView::event(event);
}

void CIconListBox::keyReleaseEvent(QKeyEvent* event) {
    // Letting go of Ctrl can turn the copy cursor back into the move cursor with the mouse at
    // rest.
    if (m_nPressState == 2 && event->key() == Qt::Key_Control) UpdateDragCursor();
    QListView::keyReleaseEvent(event);
}

void CIconListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A double click on empty space opens nothing. Shift is passed on to the callback as its flag.
    if (ItemFromPoint(event->position().toPoint()) >= 0 && m_fnOpen)
        m_fnOpen(event->modifiers() & Qt::ShiftModifier);
}

void CIconListBox::keyPressEvent(QKeyEvent* event) {
    // While a drag runs, keys do not reach the commands below, which could delete or open the very
    // cursors being dragged.
    if (m_nPressState == 2) {
        if (event->key() == Qt::Key_Control) UpdateDragCursor();
        return;
    }
    const bool library = m_owner == kOwnerLibraryView;
    const Qt::KeyboardModifiers mods = event->modifiers();
    auto command = [this](int id) {
        if (m_fnCommand) m_fnCommand(id);
    };
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mods & Qt::AltModifier) {
                // Alt+Enter sends the librarian's command or the library window's own; in a
                // program view it does nothing.
                if (library || m_owner == kOwnerLibrarian) command(m_owner == kOwnerLibrarian ? 33125 : 33124);
            } else if (m_fnOpen) {
                // Shift or Ctrl: open as a new cursor.
                m_fnOpen(mods & (Qt::ShiftModifier | Qt::ControlModifier));
            }
            return;
        case Qt::Key_Escape: command(33254); return;
        case Qt::Key_Space:
            // When the librarian cannot take the focus, Space goes on to the base class and works
            // on the selection there.
            if (FocusLibrarian()) return;
            break;
        case Qt::Key_Insert:
            if (library) command(32973);
            return;
        case Qt::Key_Delete:
            if (library) command(32841);
            if (m_owner == kOwnerLibrarian) command(32842);
            return;
        case Qt::Key_F6:
            // F6 works for all owners, while together with Ctrl it is swallowed without a command.
            if (!(mods & Qt::ControlModifier)) command(m_owner == kOwnerLibrarian ? 33125 : 33124);
            return;
        case Qt::Key_A:
            if (mods & Qt::ControlModifier) {
                // Ctrl+A goes out as a command, so the owner decides on it. A plain A falls
                // through to the type-to-find of the base class.
                command(33149);
                return;
            }
            break;
        default: break;
    }
    QListView::keyPressEvent(event);
}

void CIconListBox::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    viewport()->update();  // selections change colour with the focus
}

void CIconListBox::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    viewport()->update();
}
