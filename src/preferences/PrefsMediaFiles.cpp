/*
 * Runs the preferences page on which file types are tied to a viewer, an editor and an icon. Each
 * list row carries only an index into m_arrMediaTypes, so drawing, selection and edits all work on
 * that one vector. A change of selection makes UpdateDetails merge the selected types into the
 * detail controls. Text typed there goes back through StoreCommand when an edit loses focus or the
 * page is saved. Whatever changes a type here also sets its m_bModified.
 */
#include "preferences/PrefsMediaFiles.h"

#include "app/AppPrompts.h"
#include "settings/AppTexts.h"
#include "platform/core/BusyCursor.h"
#include "ui/MessageBox.h"
#include "ui/ScreenInfo.h"
#include "ui/UiFonts.h"
#include "ui/UiResources.h"
#include "ui/WinStyles.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <numeric>

using namespace orv::ui;

namespace {

// The code below addresses these controls by bare number: 5475 is the type list, 5282 and 5266 are
// the open and edit commands, 5689 shows the extensions and 5076 the icon. A number changed here
// must change there, and in the help table.
DialogTemplate MediaFilesTemplate() {
    return DialogTemplate{
        1330,
        "File Associations  ",
        330,
        214,
        {
            LText(-1, "Check the Media Types you wish to associate with Vantrel Orvanet:", 7, 5, 300, 10),
            ListBoxCtrl(5475, 7, 17, 226, 110, LBS_EXTENDEDSEL | WS_VSCROLL),
            PushButton(5008, "All", 240, 17, 82, 14),
            PushButton(5617, "Associate / Restore...", 240, 35, 82, 14),
            LText(-1, "$Media Type Details", 7, 133, 276, 10),
            LText(-1, "Extentions:   ", 14, 147, 48, 9),
            LText(5689, "", 64, 147, 150, 9),
            PushButton(5076, "Icon", 228, 145, 24, 24, BS_OWNERDRAW),
            PushButton(5088, "Change Icon...", 258, 150, 64, 14),
            LText(-1, "Default Player/Viewer:", 14, 176, 80, 9),
            EditText(5282, 96, 174, 204, 12, ES_AUTOHSCROLL),
            PushButton(5086, "...", 302, 174, 20, 12),
            LText(-1, "Default Editor:", 14, 194, 80, 9),
            EditText(5266, 96, 192, 204, 12, ES_AUTOHSCROLL),
            PushButton(5085, "...", 302, 192, 20, 12),
        }};
}

// Control ids alternate with their help ids, and a pair of zeros closes the table.
constexpr uint32_t kMediaFilesHelp[] = {5475, 1264, 5008, 1265, 5617, 1266, 5086, 1267, 5085,
                                        1268, 5282, 1269, 5266, 1270, 5088, 1271, 0,    0};

// Holds the type's index in m_arrMediaTypes, which differs from the row number because the rows
// are sorted.
constexpr int kTypeRole = Qt::UserRole;

// The icon of a type: an icon file, a themed icon name, or the generic document's.
QIcon TypeIcon(const std::string& file, int index) {
    const QString f = QString::fromStdString(file).trimmed();
    QIcon icon;
    // Only the sign of the index matters: a negative one, an empty name or "%1" goes straight to
    // the generic icon. An absolute path is loaded as a file, and other names are looked up in the
    // icon theme.
    if (index >= 0 && !f.isEmpty() && f != QLatin1String("%1"))
        icon = QDir::isAbsolutePath(f) ? QIcon(f) : QIcon::fromTheme(f);
    if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return icon;
}

// The rows of the type list: check box, first extension in bold, the program's type name.
class CMediaTypesDelegate : public QStyledItemDelegate {
public:
    CMediaTypesDelegate(CPropPageMediaFiles* page, QObject* parent) : QStyledItemDelegate(parent), m_page(page) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // A row is 17 pixels high at 96 dpi and 25 at 144 (17 * 144 / 96, rounded down). An unset
        // dpi counts as 96.
        return QSize(option.rect.width(), std::max(1, 17 * (g_nScreenDpiY > 0 ? g_nScreenDpiY : 96) / 96));
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int i = index.data(kTypeRole).toInt();
        if (i < 0 || i >= static_cast<int>(m_page->m_arrMediaTypes.size())) return;
        const CMediaType& t = m_page->m_arrMediaTypes[static_cast<size_t>(i)];
        const QWidget* list = option.widget;
        const bool selected = option.state & QStyle::State_Selected;
        const bool focus = list && list->hasFocus();
        QColor back = option.palette.color(QPalette::Base), text = Qt::black;
        if (selected) {
            // The selection turns grey while the list lacks focus, which is why eventFilter
            // redraws the list on each focus change.
            back = focus ? option.palette.color(QPalette::Highlight) : QColor(128, 128, 128);
            text = Qt::white;
        }
        const QRect r = option.rect;
        p->fillRect(r, back);
        const QImage& graphics = GetDialogGraphics();
        // eventFilter tests clicks against this same square, 13 pixels wide and 2 in from the
        // row's corner, so both must change together.
        const QRect box(r.left() + 2, r.top() + 2, 13, 13);
        // The graphics strip has the associated box in its first 13 pixels and the other state in
        // the next 13. Without the strip a plain outline is drawn, the same for both states.
        if (!graphics.isNull())
            p->drawImage(box, graphics, QRect(t.IsAssociatedWithProgram() ? 0 : 13, 0, 13, 13));
        else
            p->drawRect(box.adjusted(0, 0, -1, -1));
        QFont bold = GetUiFont(UiFont::DialogBold);
        p->setPen(text);
        p->setFont(bold);
        const QRect textRect(r.left() + 20, r.top() + 1, r.width() - 20, r.height() - 1);
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FirstExtension(t));
        p->setFont(GetUiFont(UiFont::Dialog));
        p->drawText(textRect.adjusted(DescriptionColumn(bold), 0, 0, 0),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(t.m_strAppTypeName));
        if (focus && (option.state & QStyle::State_HasFocus)) {
            QPen pen(text, 1, Qt::DotLine);
            p->setPen(pen);
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

private:
    static QString FirstExtension(const CMediaType& t) {
        return t.m_arrExtensions.empty() ? QString() : QString::fromStdString(t.m_arrExtensions.front());
    }
    // The descriptions share one column, 30 pixels right of the extensions' start, or further
    // when an extension of the list is wider, so that none runs into its description.
    int DescriptionColumn(const QFont& bold) const {
        // Measured over all types, not just the painted one, so that every row gets the same
        // column. A widest extension of 15 pixels gives the minimum of 30, one of 45 gives 55.
        const QFontMetrics metrics(bold);
        int widest = 0;
        for (const CMediaType& t : m_page->m_arrMediaTypes)
            widest = std::max(widest, metrics.horizontalAdvance(FirstExtension(t)));
        return std::max(30, widest + 10);
    }

    CPropPageMediaFiles* m_page;
};

}  // namespace

// A row number in the sorted list, not an index into m_arrMediaTypes. Being static, it outlives
// the page and restores the position when the page opens again.
int CPropPageMediaFiles::s_nLastMediaTypeIndex = 0;
// Passes the path of a newly chosen viewer from ChangeProgram to OnChangeIcon, which empties it on
// use.
QString CPropPageMediaFiles::s_strIconSource;

CPropPageMediaFiles::CPropPageMediaFiles() : CVtPropertyPage(MediaFilesTemplate()) {
    SetHelpIds(kMediaFilesHelp);
    ExcludeCtrl(5475);  // drawn here
    ExcludeCtrl(5076);
}

QListWidget* CPropPageMediaFiles::List() const { return qobject_cast<QListWidget*>(GetDlgItem(5475)); }

// Gives null for a missing list, a row out of range or a stale index. The pointer leads into
// m_arrMediaTypes, so it holds only until that vector is resized; the const is cast away because
// callers change the type.
CMediaType* CPropPageMediaFiles::TypeOfRow(int row) const {
    QListWidget* list = List();
    if (!list || row < 0 || row >= list->count()) return nullptr;
    const int i = list->item(row)->data(kTypeRole).toInt();
    if (i < 0 || i >= static_cast<int>(m_arrMediaTypes.size())) return nullptr;
    return const_cast<CMediaType*>(&m_arrMediaTypes[static_cast<size_t>(i)]);
}

std::vector<CMediaType*> CPropPageMediaFiles::SelectedTypes() const {
    std::vector<CMediaType*> out;
    QListWidget* list = List();
    if (!list) return out;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            if (CMediaType* t = TypeOfRow(row)) out.push_back(t);
    return out;
}

bool CPropPageMediaFiles::OnInitDialog() {
    const bool result = CVtPropertyPage::OnInitDialog();
    QListWidget* list = List();
    if (!list) return result;
    // The delegate and the event filters are installed only once, while the rows below are rebuilt
    // on every call. The viewport reports mouse presses, the list its focus, and the three
    // controls their focus or painting.
    if (!m_bHooked) {
        m_bHooked = true;
        list->setItemDelegate(new CMediaTypesDelegate(this, list));
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
        for (const int id : {5282, 5266, 5076})
            if (QWidget* w = GetDlgItem(id)) w->installEventFilter(this);
    }
    list->clear();
    // Sorted by the first extension.
    std::vector<int> order(m_arrMediaTypes.size());
    std::iota(order.begin(), order.end(), 0);
    const auto first = [this](int i) {
        const CMediaType& t = m_arrMediaTypes[static_cast<size_t>(i)];
        return t.m_arrExtensions.empty() ? std::string() : t.m_arrExtensions.front();
    };
    // Types with the same first extension keep their order in the vector, and a type without
    // extensions sorts to the top. With "png" at index 0 and "bmp" at index 1, row 0 carries index
    // 1.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return first(a) < first(b); });
    for (const int i : order) {
        auto* item = new QListWidgetItem(list);
        item->setData(kTypeRole, i);
    }
    list->clearSelection();
    // The remembered row may lie beyond the end of a shorter list; then nothing is selected.
    if (s_nLastMediaTypeIndex >= 0 && s_nLastMediaTypeIndex < list->count()) {
        list->setCurrentRow(s_nLastMediaTypeIndex, QItemSelectionModel::ClearAndSelect);
        list->scrollToItem(list->item(s_nLastMediaTypeIndex), QAbstractItemView::PositionAtTop);
    }
    UpdateDetails();
    return result;
}

void CPropPageMediaFiles::DoDataExchange(CDataExchange* pDX) {
    CVtPropertyPage::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) return;
    // An edit that still has focus has not stored its text yet, so both are stored here before the
    // page's values are used. Without a current row (-1) the remembered row becomes 0.
    StoreEditorCommand();
    StoreViewerCommand();
    if (QListWidget* list = List()) s_nLastMediaTypeIndex = std::max(0, list->currentRow());
}

// Shows what the selected types have in common. A command on which they differ is shown blank, so
// a blank edit can mean either differing commands or no command at all.
void CPropPageMediaFiles::UpdateDetails() {
    const std::vector<CMediaType*> selected = SelectedTypes();
    for (const int id : {5617, 5086, 5085}) EnableCtrlById(id, !selected.empty());
    QString extensions;
    std::string open, edit, iconFile;
    bool openSeen = false, editSeen = false, iconSeen = false, openMixed = false, editMixed = false, iconMixed = false;
    int iconIndex = 0;
    bool indexSeen = false, indexMixed = false;
    // The first value is taken as it is; a later one that differs only sets the flag. A flag is
    // needed because the text itself may properly be empty.
    const auto merge = [](const std::string& value, std::string& text, bool& seen, bool& mixed) {
        if (!seen) {
            text = value;
            seen = true;
        } else if (text != value) {
            mixed = true;
        }
    };
    for (size_t k = 0; k < selected.size(); ++k) {
        const CMediaType& t = *selected[k];
        // Builds one list across all selected types: "jpg", "jpeg" and then "png" from a second
        // type give "jpg, jpeg, png".
        for (size_t e = 0; e < t.m_arrExtensions.size(); ++e) {
            if (e) extensions += QStringLiteral(", ");
            extensions += QString::fromStdString(t.m_arrExtensions[e]);
        }
        if (k + 1 < selected.size()) extensions += QStringLiteral(", ");
        merge(t.m_strOpenCommand, open, openSeen, openMixed);
        merge(t.m_strEditCommand, edit, editSeen, editMixed);
        merge(t.m_strIconFile, iconFile, iconSeen, iconMixed);
        if (!indexSeen) {
            iconIndex = t.m_nIconIndex;
            indexSeen = true;
        } else if (iconIndex != t.m_nIconIndex) {
            indexMixed = true;
        }
    }
    if (openMixed) open.clear();
    if (editMixed) edit.clear();
    // The same file with different icon indexes counts as mixed too; the empty name then makes
    // TypeIcon return the generic icon.
    if (iconMixed || indexMixed) iconFile.clear();
    SetCtrlText(5689, extensions);
    if (auto* viewer = qobject_cast<QLineEdit*>(GetDlgItem(5282))) viewer->setText(QString::fromStdString(open));
    if (auto* editor = qobject_cast<QLineEdit*>(GetDlgItem(5266))) editor->setText(QString::fromStdString(edit));
    m_hTypeIcon = TypeIcon(iconFile, indexMixed ? 0 : iconIndex);
    if (QWidget* button = GetDlgItem(5076)) button->update();
}

// Writes to the types selected at the moment of the call, so it has to run before the selection
// changes. The member pointer lets one body serve both commands.
void CPropPageMediaFiles::StoreCommand(int editId, std::string CMediaType::*field) {
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(editId));
    if (!edit) return;
    const std::string text = edit->text().trimmed().toStdString();
    const std::vector<CMediaType*> selected = SelectedTypes();
    // With several types an empty edit stands for their differing commands.
    if (selected.size() > 1 && text.empty()) return;
    // A blank edit with a single type selected does clear its command. Unchanged types are
    // skipped, so merely leaving the edit does not mark them as modified.
    for (CMediaType* t : selected) {
        if (t->*field == text) continue;
        t->*field = text;
        t->m_bModified = true;
    }
}

void CPropPageMediaFiles::StoreViewerCommand() { StoreCommand(5282, &CMediaType::m_strOpenCommand); }
void CPropPageMediaFiles::StoreEditorCommand() { StoreCommand(5266, &CMediaType::m_strEditCommand); }

void CPropPageMediaFiles::RedrawList() {
    if (QListWidget* list = List()) list->viewport()->update();
}

void CPropPageMediaFiles::OnSelectAll() {
    if (QListWidget* list = List()) list->selectAll();
    UpdateDetails();
}

void CPropPageMediaFiles::OnAssociateRestore() {
    const std::vector<CMediaType*> selected = SelectedTypes();
    if (selected.empty()) return;
    // The first selected type decides for all.
    const bool restore = selected.front()->IsAssociatedWithProgram();
    // The direction was fixed before the loop because the loop changes the first type itself. If
    // the first is associated and the second is not, both are restored.
    for (CMediaType* t : selected) {
        if (restore)
            t->RestorePriorAssociation();
        else
            t->AssociateWithProgram();
        t->m_bModified = true;
    }
    RedrawList();
    UpdateDetails();
}

void CPropPageMediaFiles::ToggleRow(int row) {
    CMediaType* t = TypeOfRow(row);
    if (!t) return;
    if (t->IsAssociatedWithProgram())
        t->RestorePriorAssociation();
    else
        t->AssociateWithProgram();
    t->m_bModified = true;
    RedrawList();
    // The press that led here has not reached the list yet, so the selection is still the old one.
    // The zero timer runs after the list has handled the press, and with the page as its context
    // it is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { UpdateDetails(); });
}

void CPropPageMediaFiles::ChangeProgram(bool editor) {
    // The list of programs is gathered on first use and kept for later calls; an empty result is
    // gathered again next time.
    if (m_arrPrograms.empty()) {
        BeginBusyCursor(false);
        m_arrPrograms = EnumDesktopPrograms();
        EndBusyCursor();
    }
    CDialChangeViewer dlg(this);
    dlg.m_pPrograms = &m_arrPrograms;
    dlg.m_nEditorMode = editor ? 1 : 0;
    if (dlg.DoModal() != IDOK || dlg.m_strChosenPath.isEmpty()) return;
    // A command given by the dialog wins; otherwise one is built from the program's path.
    const QString command = dlg.m_strChosenCommand.isEmpty() ? ProgramCommandText(dlg.m_strChosenPath)
                                                             : dlg.m_strChosenCommand;
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(editor ? 5266 : 5282))) {
        edit->setText(command);
        edit->setFocus();
        edit->selectAll();
    }
    // Stored directly instead of waiting for the edit to lose focus, because the icon step below
    // ends in UpdateDetails, which fills the edits from the types.
    for (CMediaType* t : SelectedTypes()) {
        (editor ? t->m_strEditCommand : t->m_strOpenCommand) = command.toStdString();
        t->m_bModified = true;
    }
    // Only a new viewer leads on to the question about the icon.
    if (editor) return;
    RedrawList();
    if (AppMessageBoxId(55072, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    s_strIconSource = dlg.m_strChosenPath;
    OnChangeIcon();
}

void CPropPageMediaFiles::OnChangeIcon() {
    QString file;
    // The handed-over path is used once, so a later press of the icon button starts from the first
    // selected type's icon again.
    if (!s_strIconSource.isEmpty()) {
        file = s_strIconSource;
        s_strIconSource.clear();
    } else {
        const std::vector<CMediaType*> selected = SelectedTypes();
        if (selected.empty()) return;
        file = QString::fromStdString(selected.front()->m_strIconFile);
    }
    if (file == QLatin1String("%1")) file.clear();
    const QFileInfo info(file);
    // An icon of "/usr/share/a.png" opens the prompt in "/usr/share"; an empty or themed name has
    // no folder and opens it in the home folder.
    const QString folder = file.isEmpty() || !QDir::isAbsolutePath(file) ? QDir::homePath() : info.path();
    const QStringList chosen = Prompts().OpenFiles(AppText(59267), folder, ToQtFileFilter(AppText(59266)));
    if (chosen.isEmpty()) return;
    const QString picked = chosen.front().trimmed();
    // A name that is not an existing file is refused with a beep, and the types stay as they were.
    if (picked.isEmpty() || !QFileInfo(picked).isFile()) {
        QApplication::beep();
        return;
    }
    for (CMediaType* t : SelectedTypes()) {
        t->m_strIconFile = picked.toStdString();
        // TypeIcon ignores the file when the index is negative, so a negative index left from
        // before would hide the picked icon.
        t->m_nIconIndex = 0;
        t->m_bModified = true;
    }
    RedrawList();
    UpdateDetails();
}

void CPropPageMediaFiles::OnCommand(int id, int code, QWidget* control) {
    // Commands handled here return at once; whatever is left goes on to the base class.
    if (id == 5475 && code == LBN_SELCHANGE) return UpdateDetails();
    if (code == BN_CLICKED) {
        switch (id) {
        case 5008: return OnSelectAll();
        case 5617: return OnAssociateRestore();
        case 5086: return OnChangeViewer();
        case 5085: return OnChangeEditor();
        case 5088: return OnChangeIcon();
        default: break;
        }
    }
    CVtPropertyPage::OnCommand(id, code, control);
}

bool CPropPageMediaFiles::eventFilter(QObject* watched, QEvent* event) {
    QListWidget* list = List();
    if (list && watched == list->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (QListWidgetItem* item = list->itemAt(pos)) {
            // The position is made relative to the row, so scrolling does not matter. A press at
            // (6, 6) toggles the box, one at x = 15 just misses it. The event is not consumed, so
            // the list still selects the row.
            const QPoint local = pos - list->visualItemRect(item).topLeft();
            if (local.x() >= 2 && local.x() < 15 && local.y() >= 2 && local.y() < 15) ToggleRow(list->row(item));
        }
    } else if (list && watched == list && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        RedrawList();
    } else if (event->type() == QEvent::FocusOut && (watched == GetDlgItem(5282) || watched == GetDlgItem(5266))) {
        // The text is stored for the current selection as soon as the edit is left, before a later
        // UpdateDetails can replace it.
        if (watched == GetDlgItem(5282))
            StoreViewerCommand();
        else
            StoreEditorCommand();
        RedrawList();
    } else if (event->type() == QEvent::Paint && watched == GetDlgItem(5076)) {
        // The icon button is painted entirely here; returning true keeps its own painting from
        // covering the icon.
        auto* button = static_cast<QWidget*>(watched);
        QPainter p(button);
        p.fillRect(button->rect(), Qt::white);
        if (!m_hTypeIcon.isNull()) p.drawPixmap(0, 0, m_hTypeIcon.pixmap(32, 32));
        return true;
    }
    return CVtPropertyPage::eventFilter(watched, event);
}
