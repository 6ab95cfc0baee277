/*
 * Runs the program's open dialog, a Qt file dialog with a preview panel added at its right. A
 * selection change in the file list reaches the panel as the text of the name box; the panel notes
 * the path, waits until the selection has been quiet for a while, then loads the file and shows a
 * scaled picture, a list of cursor or icon cells, or a short message. Accepting goes through
 * COpenFileDialog, which can also take the name of a cursor file that does not exist yet. Typed
 * paths are protected from folders left selected in the list.
 */
#include "filedialogs/OpenDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "cursor/IconGroup.h"
#include "cursor/IconImage.h"
#include "formats/ImageLoadGlobals.h"
#include "image/Cdib.h"
#include "image/DeviceBitmap.h"
#include "library/AnyFileCursors.h"
#include "platform/core/BusyCursor.h"
#include "platform/core/Progress.h"
#include "ui/DibImage.h"
#include "ui/FileFilter.h"
#include "ui/UiFonts.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"
#include "util/Texts.h"

namespace {

constexpr int kPreviewItemSide = 52;
constexpr int kPanelWidth = 260;
// Milliseconds by which SelectionChanged backdates a change that should be previewed without the
// quiet time; this works as long as it is larger than kQuietMs.
constexpr qint64 kFirstChangeAge = 1000;

QString PreviewQ(const std::string& s) { return QString::fromStdString(s); }

// The richest format near 48 x 48 of a group, drawn into one list cell.
QImage PreviewCellImage(CIconGroup& group) {
    // Starts as a plain white cell, which is also the result when the group has no usable image or
    // no bitmap can be made, so the list still gets one cell per group.
    QImage cell(kPreviewItemSide, kPreviewItemSide, QImage::Format_RGB32);
    cell.fill(Qt::white);
    const int best = group.FindBestFormat(2, 3);
    CIconImage* image = best >= 0 ? group.GetImage(best) : nullptr;
    if (!image) return cell;
    DeviceBitmap work = DeviceBitmap::Create(kPreviewItemSide, kPreviewItemSide, DeviceBitmap::kDisplayBits);
    if (work.IsNull()) return cell;
    work.FillRaw(Rect(0, 0, kPreviewItemSide, kPreviewItemSide), 0xFFFFFF);
    image->DrawScaled(work, 1, 1, kPreviewItemSide - 2, kPreviewItemSide, 48);
    // Copied row by row because the two images may pad their rows differently. Each row is 4 * 52
    // = 208 bytes, which relies on both having four bytes per pixel.
    for (int j = 0; j < kPreviewItemSide; ++j)
        std::memcpy(cell.scanLine(j), work.ScanLine(j), 4 * static_cast<size_t>(kPreviewItemSide));
    return cell;
}

// Files of these categories are previewed as a list of cells. Refresh treats FILECAT_IMAGE as a
// single picture and gives the remaining categories no preview.
bool ShowsListCategory(int category) {
    return category == FILECAT_ICON || category == FILECAT_CURSOR || category == FILECAT_CURSOR_LIBRARY ||
           category == FILECAT_DLL || category == FILECAT_EXE || category == FILECAT_SCREEN_SAVER;
}

// A bare widget that hands its painting to a callback, so the panel can draw the area from its own
// state without a subclass that knows the panel.
class CPreviewArea : public QWidget {
public:
    explicit CPreviewArea(std::function<void()> paint, QWidget* parent) : QWidget(parent), m_paint(std::move(paint)) {
        // Qt does not erase the background for this widget, so the callback must cover the whole
        // rectangle; PaintArea fills it first in every case.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override { m_paint(); }

private:
    std::function<void()> m_paint;
};

}  // namespace

// A width of 0 in the result means the file could not be loaded, and Refresh tests just that. The
// size and depth are those of the file, not of the fitted picture.
PreviewPicture LoadPreviewPicture(const QString& path, QSize box) {
    PreviewPicture out;
    CDIB dib;
    dib.LoadFromFile(path.toStdString());
    if (dib.IsEmpty()) return out;
    out.width = dib.GetWidth();
    out.height = dib.GetHeight();
    out.bitCount = dib.GetBitCount();
    const QImage picture = orv::ui::DibToQImage(dib);
    // The size and depth are still returned when there is nothing to draw; only the fitted picture
    // stays null.
    if (picture.isNull() || box.isEmpty()) return out;
    // Scaled up or down to fit, aspect kept.
    out.fitted = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return out;
}

COpenPreviewPanel::COpenPreviewPanel(QWidget* parent) : QWidget(parent) {
    m_clock = [] {
        // One timer shared by all panels, started at the first call. Times near its start can go
        // negative when backdated, which does no harm because only signed differences are used.
        static QElapsedTimer timer;
        if (!timer.isValid()) timer.start();
        return timer.elapsed();
    };
    auto* layout = new QVBoxLayout(this);
    // Room on every side for the frame drawn 4 pixels outside the preview's place.
    layout->setContentsMargins(8, 8, 8, 8);
    m_pCheck = new QCheckBox(QStringLiteral("Show Preview"), this);
    m_pCheck->setProperty("ctrlId", 5112);
    m_pCheck->setChecked(g_settings.OpenDlgShowPreview != 0);
    layout->addWidget(m_pCheck);
    m_pStack = new QStackedWidget(this);
    m_pArea = new CPreviewArea([this] { PaintArea(); }, m_pStack);
    m_pArea->setProperty("ctrlId", 5541);
    m_pList = new QListWidget(m_pStack);
    m_pList->setProperty("ctrlId", 5382);
    m_pList->setViewMode(QListView::IconMode);
    m_pList->setFlow(QListView::TopToBottom);
    m_pList->setWrapping(true);
    m_pList->setIconSize(QSize(kPreviewItemSide, kPreviewItemSide));
    m_pList->setGridSize(QSize(kPreviewItemSide, kPreviewItemSide));
    m_pList->setMovement(QListView::Static);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pStack->addWidget(m_pArea);
    m_pStack->addWidget(m_pList);
    m_pStack->setFixedWidth(kPanelWidth);
    layout->addWidget(m_pStack, 1);
    m_pName = new QLabel(this);
    m_pName->setProperty("ctrlId", 5543);
    m_pName->setFont(GetUiFont(UiFont::DialogBold));
    m_pName->setTextFormat(Qt::PlainText);  // a file name, never markup
    m_pName->setFixedWidth(kPanelWidth);
    m_pInfo = new QLabel(this);
    m_pInfo->setProperty("ctrlId", 5544);
    m_pInfo->setTextFormat(Qt::PlainText);
    m_pInfo->setFixedWidth(kPanelWidth);
    m_pInfo->setMinimumHeight(2 * m_pInfo->fontMetrics().height());
    m_pInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_pName);
    layout->addWidget(m_pInfo);
    // Turned off, the panel keeps its place: the box stays at the top and the file list its width.
    for (QWidget* part : {static_cast<QWidget*>(m_pStack), static_cast<QWidget*>(m_pName), static_cast<QWidget*>(m_pInfo)}) {
        QSizePolicy policy = part->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        part->setSizePolicy(policy);
    }
    // Connected after the box got its stored state, so restoring the setting does not run
    // SetShowPreview on a half-built panel.
    connect(m_pCheck, &QCheckBox::toggled, this, [this](bool on) { SetShowPreview(on); });
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kTimerMs);
    connect(m_pTimer, &QTimer::timeout, this, &COpenPreviewPanel::Tick);
    m_pTimer->start();
    // The box already has this state, so the call passes the early return and applies the
    // visibility to the parts.
    SetShowPreview(m_pCheck->isChecked());
}

COpenPreviewPanel::~COpenPreviewPanel() {
    m_pList->clear();
}

bool COpenPreviewPanel::IsShowPreviewOn() const { return m_pCheck->isChecked(); }

// Both the check box and callers come through here. When the box differs from the wanted state it
// is changed first, and the toggled signal then makes the one call that does the work.
void COpenPreviewPanel::SetShowPreview(bool on) {
    if (m_pCheck->isChecked() != on) {
        m_pCheck->setChecked(on);  // comes back here through toggled
        return;
    }
    g_settings.OpenDlgShowPreview = on ? 1 : 0;
    m_pStack->setVisible(on);
    m_pName->setVisible(on);
    m_pInfo->setVisible(on);
    if (on) {
        // Selections are tracked while the preview is off, but Refresh loads nothing then, so
        // turning it on has to pick the page and load the current file.
        ShowList(ShowsListCategory(m_nCategory));
        Refresh();
    }
    update();
}

void COpenPreviewPanel::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (IsShowPreviewOn()) return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Dark), 1));
    painter.setBrush(Qt::NoBrush);
    // The outline stands in for the hidden stack, whose place is kept by the size policy. The
    // right and bottom use 3 because the pen reaches one pixel past the rectangle: a stack over
    // columns 8 to 267 gets its lines at 4 and 271.
    painter.drawRoundedRect(m_pStack->geometry().adjusted(-4, -4, 3, 3), 3.5, 3.5);
}

QString COpenPreviewPanel::NameText() const { return m_pName->text(); }
QString COpenPreviewPanel::InfoText() const { return m_pInfo->text(); }
int COpenPreviewPanel::ListCount() const { return m_pList->count(); }

// Takes the name box text as the selection. A quote character in it means several names, which get
// a message instead of a preview; otherwise a relative name is joined to the folder.
void COpenPreviewPanel::SelectionChanged(const QString& selection, const QString& folder) {
    const qint64 now = m_clock();
    if (selection.contains(QLatin1Char('"'))) {
        m_bSeveral = true;
        // Forgetting the path lets the same single file pass the comparison below when it is
        // selected again after a multiple selection.
        m_strCurrentFile.clear();
        m_nLastChange = now - kFirstChangeAge;
        m_nTimerState = 2;
        m_nCategory = -1;
        m_shows = Shows::several;
        ClearPreview();
        ShowList(false);
        m_pArea->update();
        return;
    }
    m_bSeveral = false;
    QString path = selection;
    if (!selection.isEmpty() && !QDir::isAbsolutePath(selection)) {
        path = folder;
        // A root folder already ends in a slash: "/" and "a.cur" give "/a.cur", while "/home" and
        // "a.cur" give "/home/a.cur".
        if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
        path += selection;
    }
    if (path == m_strCurrentFile) return;  // exact comparison
    m_strCurrentFile = path;
    m_strCurrentFolder = folder;
    // The very first selection is backdated and previewed at the next tick. Later ones restart the
    // quiet time, so stepping quickly through the list loads only the file where the user stops.
    m_nLastChange = m_nTimerState == 0 ? now - kFirstChangeAge : now;
    m_nTimerState = 2;
    m_nCategory = GetFileCategory(path.toStdString());
    ShowList(ShowsListCategory(m_nCategory));
}

// In m_nTimerState, 0 means nothing was selected yet, 2 a change is waiting and 1 its refresh has
// been queued. Moving to 1 before queuing keeps later ticks from queuing it again, and a new
// selection sets 2 once more.
void COpenPreviewPanel::Tick() {
    if (m_nTimerState == 2 && m_clock() - m_nLastChange > kQuietMs) {
        m_nTimerState = 1;
        QMetaObject::invokeMethod(this, &COpenPreviewPanel::Refresh, Qt::QueuedConnection);
    }
}

// Switching to the drawing area also empties the list and frees its groups; switching to the list
// leaves its contents for FillList to replace.
void COpenPreviewPanel::ShowList(bool list) {
    if (!list) {
        m_pList->clear();
        m_groups.clear();
    }
    m_pStack->setCurrentWidget(list ? static_cast<QWidget*>(m_pList) : m_pArea);
}

// Drops the contents only. The caller still has to set m_shows, choose the page and repaint the
// area.
void COpenPreviewPanel::ClearPreview() {
    m_picture = {};
    m_pList->clear();
    m_groups.clear();
    m_pName->clear();
    m_pInfo->clear();
}

// Takes over the groups and draws one cell for each, in the same order. No groups gives an empty
// list with its count text, not the message for a missing preview.
void COpenPreviewPanel::FillList(std::vector<std::unique_ptr<CIconGroup>> groups, const QString& countText) {
    m_pList->clear();
    m_groups = std::move(groups);
    for (const auto& group : m_groups) {
        auto* item = new QListWidgetItem(m_pList);
        item->setIcon(QIcon(QPixmap::fromImage(PreviewCellImage(*group))));
    }
    ShowList(true);
    const std::string path = m_strCurrentFile.toStdString();
    // A negative size is raised to 0 before the unsigned cast; -1 would otherwise show as an
    // enormous file.
    m_pInfo->setText(countText + QLatin1Char('\n') + PreviewQ(FormatFileSizeLong(
                                                         static_cast<uint64_t>(std::max<int64_t>(0, GetFileSizeOfPath(path))))));
    m_pName->setText(QFileInfo(m_strCurrentFile).fileName());
    m_shows = Shows::list;
}

// Rebuilds the preview from the stored path and category. It runs queued from Tick and directly
// when the preview is turned on, and it blocks while a file loads.
void COpenPreviewPanel::Refresh() {
    if (!IsShowPreviewOn()) return;
    if (m_bSeveral) {
        m_shows = Shows::several;
        ClearPreview();
        m_pArea->update();
        return;
    }
    const std::string path = m_strCurrentFile.toStdString();
    // Only regular files go on to the loaders; a folder, pipe or device ends here and is never
    // opened.
    const bool exists = !path.empty() && FileExists(path) && QFileInfo(m_strCurrentFile).isFile();
    if (!exists) {
        m_shows = m_nTimerState == 0 ? Shows::nothing : Shows::noPreview;
        ClearPreview();
        ShowList(false);
        m_pArea->update();
        return;
    }
    orv::QuietProgress quiet;
    // The loaders share this global, so it is set to 0 just for the preview load and put back for
    // whatever loads next.
    const int savedPhotoCd = g_nPhotoCdSize;
    if (m_nCategory == FILECAT_IMAGE) {
        ClearPreview();
        ShowList(false);
        m_shows = Shows::loading;
        // Painted at once: the load below holds up the event loop, so an update() would show the
        // loading text too late.
        m_pArea->repaint();
        g_nPhotoCdSize = 0;
        BeginBusyCursor(false);
        // PaintArea insets its drawing by 4 on each side, and 10 leaves one more pixel there. In
        // an area 260 wide the picture is at most 250 wide and starts at x = 4 + (252 - 250) / 2 =
        // 5.
        m_picture = LoadPreviewPicture(m_strCurrentFile, m_pArea->size() - QSize(10, 10));
        EndBusyCursor();
        g_nPhotoCdSize = savedPhotoCd;
        if (m_picture.width > 0) {
            m_shows = Shows::picture;
            m_pInfo->setText(AppFormat(55758, {QString::number(m_picture.width), QString::number(m_picture.height),
                                               PreviewQ(GetColorDepthName(m_picture.bitCount))}) +
                             QLatin1Char('\n') +
                             PreviewQ(FormatFileSizeLong(static_cast<uint64_t>(std::max<int64_t>(0, GetFileSizeOfPath(path))))));
            m_pName->setText(QFileInfo(m_strCurrentFile).fileName());
        } else {
            m_shows = Shows::noPreview;
        }
        m_pArea->update();
        return;
    }
    if (ShowsListCategory(m_nCategory)) {
        ClearPreview();
        ShowList(false);
        m_shows = Shows::loading;
        m_pArea->repaint();
        BeginBusyCursor(false);
        IconGroupArray groups;
        if (m_nCategory == FILECAT_ICON) LoadIconFileFormats(groups, std::filesystem::path(path));
        else LoadCursorsFromFile(groups, std::filesystem::path(path));
        EndBusyCursor();
        // Read before the groups are moved into FillList, since the order in which a call's
        // arguments are evaluated is not fixed.
        const int count = static_cast<int>(groups.size());
        FillList(std::move(groups), PreviewQ(m_nCategory == FILECAT_ICON ? FormatFormatCount(count)
                                                                         : FormatIconCount(count)));
        return;
    }
    m_shows = Shows::noPreview;
    ClearPreview();
    ShowList(false);
    m_pArea->update();
}

// Draws what m_shows says: the fitted picture centred, one of three messages, or just the white
// framed area.
void COpenPreviewPanel::PaintArea() {
    QPainter p(m_pArea);
    QRect r = m_pArea->rect();
    p.fillRect(r, palette().window());
    if (!IsShowPreviewOn()) return;
    p.fillRect(r, Qt::white);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(4, 4, -4, -4);
    // A picture without a fitted image falls through to the switch, finds no message there and
    // leaves the area empty.
    if (m_shows == Shows::picture && !m_picture.fitted.isNull()) {
        const QImage& img = m_picture.fitted;
        p.drawImage(r.x() + (r.width() - img.width()) / 2, r.y() + (r.height() - img.height()) / 2, img);
        return;
    }
    uint32_t id = 0;
    switch (m_shows) {
        case Shows::loading: id = 55550; break;
        case Shows::several: id = 55565; break;
        case Shows::noPreview: id = 55622; break;
        default: break;
    }
    if (id == 0) return;
    p.setFont(GetUiFont(UiFont::Dialog));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, AppText(id));
}

// Adds the cursor extension to a name that has none or whose last part is too long to be one:
// "arrow" and "arrow." become "arrow.cur", "my.cursor" becomes "my.cursor.cur", and "arrow.png"
// stays. Existing files and folders keep their names.
QString CompleteNewCursorName(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || info.exists()) return path;
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype extLength = dot < 0 ? 0 : name.size() - dot - 1;
    if (extLength != 0 && extLength <= 4) return path;
    return path + (path.endsWith(QLatin1Char('.')) ? QStringLiteral("cur") : QStringLiteral(".cur"));
}

// True for a free name ending in cur or ani, in either case of letters, inside a folder that
// exists. An existing file is left to the normal open path.
bool IsNewCursorName(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || info.exists() || !info.absoluteDir().exists()) return false;
    const QString ext = info.suffix().toLower();
    return ext == QLatin1String("cur") || ext == QLatin1String("ani");
}

// Deselects list rows that are parent folders of the typed path, so the typed file and not such a
// folder is what gets accepted. With "cursors" selected and "cursors/arrow.cur" typed, that row is
// released. The widgets are found by Qt's internal object names; if either is absent, nothing
// happens.
void ReleaseFoldersAlongTypedPath(QFileDialog& dialog) {
    const auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    QItemSelectionModel* selection = list ? list->selectionModel() : nullptr;
    if (!edit || !selection) return;
    QString typed = edit->text();
    // Several names ("a" "b") are the list's own selection.
    if (typed.isEmpty() || typed.contains(QLatin1Char('"'))) return;
    // QDir would take "~" for an ordinary relative name, so the home folder is put in first.
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/"))) typed.replace(0, 1, QDir::homePath());
    const QString path = QDir::cleanPath(dialog.directory().absoluteFilePath(typed));
    // The whole selection, not only its complete rows: the folder kept is not always among them.
    QModelIndexList along;
    for (const QModelIndex& index : selection->selection().indexes()) {
        if (index.column() != 0) continue;
        const QString selected = QDir::cleanPath(index.data(QFileSystemModel::FilePathRole).toString());
        // The closing slash limits the match to whole folder names: "/a/cur" is no parent of
        // "/a/cursors/x.cur". A typed path equal to the selected one does not match either, so
        // that row stays selected.
        const QString prefix = selected.endsWith(QLatin1Char('/')) ? selected : selected + QLatin1Char('/');
        if (!selected.isEmpty() && path.startsWith(prefix)) along << index;
    }
    for (const QModelIndex& index : along)
        selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

namespace {

// An application-wide event filter that releases such folders when Enter is pressed in the name
// box of a Qt file dialog, before the box itself sees the key. It never consumes the event, so the
// dialog then accepts as usual.
class CTypedPathKeeper : public QObject {
public:
    explicit CTypedPathKeeper(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("typedPathKeeper")); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (watched->objectName() != QLatin1String("fileNameEdit")) return false;
        // Climbs from the name box to the nearest file dialog around it; a box of the same name
        // elsewhere has none and is ignored.
        for (QObject* up = watched->parent(); up; up = up->parent())
            if (auto* dialog = qobject_cast<QFileDialog*>(up)) {
                ReleaseFoldersAlongTypedPath(*dialog);
                break;
            }
        return false;
    }
};

}  // namespace

void KeepTypedPathsInFileDialogs() {
    QCoreApplication* app = QCoreApplication::instance();
    // The named child of the application marks the filter as installed, so a second call adds
    // nothing. The application owns the filter.
    if (!app || app->findChild<QObject*>(QStringLiteral("typedPathKeeper"), Qt::FindDirectChildrenOnly)) return;
    app->installEventFilter(new CTypedPathKeeper(app));
}

void COpenFileDialog::accept() {
    // Needed here as well because the Open button accepts without a key press, which the event
    // filter would not notice.
    ReleaseFoldersAlongTypedPath(*this);
    // Cleared on each attempt, so a name from an earlier one cannot be returned in place of the
    // file chosen now.
    m_strNewCursorName.clear();
    if (m_bNewCursorNames) {
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = edit ? edit->text().trimmed() : QString();
        // One typed name; a list of names ("a" "b") is the dialog's as always.
        if (!typed.isEmpty() && !typed.contains(QLatin1Char('"'))) {
            const QString path = CompleteNewCursorName(directory().absoluteFilePath(typed));
            if (IsNewCursorName(path)) {
                m_strNewCursorName = QDir::cleanPath(path);
                // Goes past QFileDialog::accept, which in the existing-file modes refuses a name
                // that is not there.
                QDialog::accept();
                return;
            }
        }
    }
    QFileDialog::accept();
}

// Builds the dialog without running it; the caller owns the result. The panel pointer handed back
// is null when the dialog's layout is not a grid.
COpenFileDialog* CreateOpenFileDialog(QWidget* owner, const QString& title, const QString& folder, const QString& qtFilter,
                                      bool multi, COpenPreviewPanel** panelOut) {
    auto* dialog = new COpenFileDialog(owner, title, folder, qtFilter);
    // The panel needs Qt's own widgets and layout, which a native dialog would not offer.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    COpenPreviewPanel* panel = nullptr;
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        panel = new COpenPreviewPanel(dialog);
        // Placed in a new column after the last one, over all the existing rows.
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        if (edit && list && list->selectionModel()) {
            // After Qt's own handler, which writes the selection into the name box.
            QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, panel,
                             [dialog, panel, edit] {
                                 panel->SelectionChanged(edit->text(), dialog->directory().absolutePath());
                             });
        }
    }
    KeepFileDialogBoxesWhole(dialog);
    if (panelOut) *panelOut = panel;
    return dialog;
}

// Runs the dialog and returns the chosen paths, or an empty list when cancelled. The type index
// counts from 1: with the filter "A;;B", 2 selects B. An index out of range leaves the dialog's
// first choice of filter.
QStringList RunOpenFileDialog(QWidget* owner, const QString& title, const QString& folder, const QString& qtFilter,
                              bool multi, int* typeIndex, QString* endFolder, bool newCursorNames) {
    std::unique_ptr<COpenFileDialog> dialog(CreateOpenFileDialog(owner, title, folder, qtFilter, multi));
    dialog->m_bNewCursorNames = newCursorNames;
    const QStringList entries = qtFilter.split(QStringLiteral(";;"));
    if (typeIndex && *typeIndex >= 1 && *typeIndex <= entries.size()) dialog->selectNameFilter(entries[*typeIndex - 1]);
    const bool ok = dialog->exec() == QDialog::Accepted;
    // The filter and the folder are reported after a cancel too, so the caller can remember where
    // the user ended. A filter not found among the entries leaves the index unchanged.
    if (typeIndex) {
        const qsizetype i = entries.indexOf(dialog->selectedNameFilter());
        if (i >= 0) *typeIndex = static_cast<int>(i + 1);
    }
    if (endFolder) *endFolder = dialog->directory().absolutePath();
    if (!ok) return {};
    // A new cursor name was accepted past Qt's own checks, so it is returned from the dialog's own
    // field and not from selectedFiles.
    if (!dialog->NewCursorName().isEmpty()) return {dialog->NewCursorName()};
    return dialog->selectedFiles();
}
