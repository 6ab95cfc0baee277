/*
 * Builds the wizard's pages and turns their buttons into the results that NextStep reads. The
 * pages fill themselves from the shared installer state when they are constructed and store there
 * what the user chose, such as the licence consent and the destination. The copy page works in
 * timer steps, StartCopy and then CopyNext once per file, and leaves through Finish, which undoes
 * an incomplete run. A page that needs more than the base class does for a button overrides
 * OnButton.
 */
#include "installer/StepDialogs.h"

#include <unistd.h>

#include <cstring>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "installer/InstallerApp.h"
#include "installer/core/CursorInstall.h"
#include "installer/core/CursorPreview.h"
#include "platform/DesktopOpener.h"

namespace {

// Read when a pause is scheduled. Switched off, the delays become 0 but the copy still advances
// through the event loop.
bool g_copyPauses = true;

int Pause(int ms) { return g_copyPauses ? ms : 0; }

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// Package texts come from Windows: lines end with CR LF.
QString PlainText(const std::string& text) {
    QString s = Utf8(text);
    s.remove(QLatin1Char('\r'));
    return s;
}

// The text view lays out a line whole before it shows any of it: one line of megabytes (a package
// changed by hand) would hold the window's thread for minutes. Longer lines are shown as several.
constexpr qsizetype kShownLineChars = 1000;

// The text with each line longer than kShownLineChars broken for the eye: after the last blank of
// its second half, or at the length when it has none (never inside a surrogate pair). Taking the
// added line ends out gives the text back.
QString ShownLines(const QString& text) {
    QString shown;
    // Room for the text and the line ends that can be added: a cut piece holds more than 500
    // characters, so there is at most one per 500.
    shown.reserve(text.size() + text.size() / (kShownLineChars / 2) + 1);
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype newline = text.indexOf(QLatin1Char('\n'), from);
        const qsizetype end = newline < 0 ? text.size() : newline;
        // A line of exactly 1000 characters stays whole. A run of 2500 without blanks is cut at
        // 1000 and 2000, leaving a last piece of 500.
        while (end - from > kShownLineChars) {
            qsizetype cut = from + kShownLineChars;
            qsizetype blank = cut - 1;
            while (blank > from + kShownLineChars / 2 && !text[blank].isSpace()) --blank;
            // The search ran back from character 999 of the piece to 500. A blank found at 700
            // stays at the end of this piece, which then has 701 characters; with none, the cut is
            // at 1000, or at 999 when the last character is the first half of a surrogate pair.
            if (text[blank].isSpace()) cut = blank + 1;
            else if (text[cut - 1].isHighSurrogate()) --cut;
            shown += QStringView(text).sliced(from, cut - from);
            shown += QLatin1Char('\n');
            from = cut;
        }
        shown += QStringView(text).sliced(from, end - from);
        if (newline < 0) break;
        shown += QLatin1Char('\n');
        from = newline + 1;
    }
    return shown;
}

QPlainTextEdit* ReadOnlyText(QWidget* parent, const QString& text, int id) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setReadOnly(true);
    edit->setPlainText(ShownLines(text));
    edit->setProperty("ctrlId", id);
    return edit;
}

QGroupBox* Group(QWidget* parent, const QString& title, int id = -1) {
    auto* group = new QGroupBox(title, parent);
    if (id >= 0) group->setProperty("ctrlId", id);
    return group;
}

// An installer text in the chosen language, else in English.
QString InstallerText(int englishId) {
    // An id missing from the table gives an empty string, which is what selects the English text.
    const QString text = LoadLocalizedString(englishId);
    return text.isEmpty() ? LoadInstallerString(englishId) : text;
}

// The files a stopped or failed copy could not take back, as the user is told them: each with its
// reason, the first ones only when there are many.
QString KeptFilesText(const QString& folder, const std::vector<KeptFile>& kept) {
    constexpr size_t kListed = 10;
    QStringList lines;
    for (size_t i = 0; i < kept.size() && i < kListed; ++i)
        lines << QStringLiteral("%1: %2").arg(Utf8(kept[i].name), QString::fromLocal8Bit(std::strerror(kept[i].error)));
    // With 12 files kept, ten lines are listed and string 523 receives 12 - 10 = 2.
    if (kept.size() > kListed) lines << InstallerText(523).arg(kept.size() - kListed);
    return InstallerText(522).arg(QDir::toNativeSeparators(folder), lines.join(QLatin1Char('\n')));
}

}  // namespace

void SetCopyPauses(bool on) { g_copyPauses = on; }

// The address comes from the package, so just http and https with a host are passed to the
// desktop; a file or other scheme is refused with a message. True means that the address was
// handed over: a failure of the desktop is reported by the callback, not by the result.
bool OpenPackageWebAddress(const QString& address, QWidget* window) {
    const QString typed = address.trimmed();
    QUrl url(typed, QUrl::StrictMode);
    if (url.scheme().isEmpty() && typed.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        url = QUrl(QStringLiteral("http://") + typed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // The button is there: a click that opens nothing says why.
        QMessageBox::warning(window, window->windowTitle(),
                             InstallerText(520).arg(QStringLiteral("it is not a web address"), typed));
        return false;
    }
    OpenOnDesktop(url, window, [window, url](const QString& cause) {
        QMessageBox::warning(window, window->windowTitle(), InstallerText(520).arg(cause, url.toString()));
    });
    return true;
}

// MAINDLG ------------------------------------------------------------------------------------

QSize CCursorItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {67, 88}; }

void CCursorItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CInstallerState& state = Installer();
    const int k = index.data(Qt::UserRole).toInt();
    // The item carries an index into the package's cursors; one outside the list draws nothing.
    if (k < 0 || static_cast<size_t>(k) >= state.package.cursors.size()) return;
    const CursorEntry& cursor = state.package.cursors[static_cast<size_t>(k)];
    const QRect item = option.rect;
    painter->save();
    const int best = FindNearestImage(cursor.images, 2, 3);
    if (best >= 0) {
        const ImageNode& node = cursor.images[static_cast<size_t>(best)];
        // QImage uses the node's pixels in place, without a copy, at four bytes per pixel, so the
        // package must stay unchanged while this runs.
        const QImage image(reinterpret_cast<const uchar*>(node.pixels.data()), node.pixelWidth, node.pixelHeight,
                           node.pixelWidth * 4, QImage::Format_RGB32);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Larger pictures are scaled into the preview square. Others keep their size and are
        // centred in a box of 64 x 60, so a 32 x 32 one drawn that way is set 16 right and 14
        // down.
        if (node.width > kListPreviewSide)
            painter->drawImage(QRect(item.left() + 8, item.top() + 6, kListPreviewSide, kListPreviewSide), image);
        else
            painter->drawImage(QPoint(item.left() + (64 - node.width) / 2, item.top() + (60 - node.height) / 2), image);
    }
    painter->setPen(QColor(192, 192, 192));
    painter->drawLine(item.right(), item.top() + 2, item.right(), item.bottom() - 2);
    painter->setFont(state.fonts.small);
    const QString name = cursor.name.empty() ? LoadLocalizedString(504) : Utf8(cursor.name);
    painter->setPen(Qt::black);
    painter->drawText(QRect(item.left(), item.top() + 60, item.width(), 11),
                      Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, name);
    painter->setPen(QColor(140, 140, 140));
    painter->drawText(QRect(item.left(), item.top() + 72, item.width(), 11),
                      Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                      LoadLocalizedString(cursor.animated ? 516 : 515));
    painter->restore();
}

CMainDialog::CMainDialog(QWidget* parent) : CWizardDialog("MAINDLG", true, parent) {
    const CInstallerState& state = Installer();
    AddLabel(Content(), Text(QStringLiteral("s1")));
    AddLabel(Content(), Text(QStringLiteral("s2")));
    QGroupBox* group = Group(this, Text(QStringLiteral("g1")));
    auto* groupLayout = new QVBoxLayout(group);
    auto* list = new QListWidget(group);
    list->setProperty("ctrlId", 10002);
    list->setViewMode(QListView::ListMode);
    list->setFlow(QListView::TopToBottom);
    // Items fill a column downward and then wrap to the next one on the right, so the list scrolls
    // sideways and needs no vertical bar.
    list->setWrapping(true);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setItemDelegate(new CCursorItemDelegate(list));
    // Four columns and two rows of the delegate's 67 x 88 cells plus a margin: 276 x 200.
    list->setMinimumSize(4 * 67 + 8, 2 * 88 + 24);
    for (size_t k = 0; k < state.package.cursors.size(); ++k) {
        auto* item = new QListWidgetItem(list);
        // Just the index is stored. The delegate fetches the cursor from the shared state when it
        // paints, so the package must keep its order while the page is open.
        item->setData(Qt::UserRole, static_cast<int>(k));
    }
    groupLayout->addWidget(list);
    Content()->addWidget(group, 1);

    auto* totals = new QHBoxLayout;
    AddLabel(totals, Text(QStringLiteral("s3")));
    AddLabel(totals, QString::number(state.package.cursors.size()), 10004, true);
    totals->addSpacing(24);
    AddLabel(totals, Text(QStringLiteral("s4")));
    QString size = LoadLocalizedString(506);
    // The string has a printf-style %d, which QString::arg does not fill, hence the replacement.
    size.replace(QStringLiteral("%d"), QString::number(state.package.cursorPartSize / 1024));
    AddLabel(totals, size, 10005, true);
    totals->addStretch(1);
    Content()->addLayout(totals);

    AddButton(10029);
    AddButton(1, true);
    AddButton(2);
}

void CMainDialog::OnButton(int id) {
    if (id == 10029) {
        CAboutDialog about(this);
        about.exec();
        return;
    }
    CWizardDialog::OnButton(id);
}

// INFORMATION / AGREEMENT ----------------------------------------------------------------------

CInformationDialog::CInformationDialog(QWidget* parent) : CWizardDialog("INFORMATION", true, parent) {
    AddHeading();
    Content()->addWidget(ReadOnlyText(this, PlainText(Installer().package.information), 10010), 1);
    AddButton(3);
    AddButton(1, true);
    AddButton(2);
}

CAgreementDialog::CAgreementDialog(QWidget* parent) : CWizardDialog("AGREEMENT", true, parent) {
    AddHeading();
    Content()->addWidget(ReadOnlyText(this, PlainText(Installer().package.licence), 10010), 1);
    AddLabel(Content(), Text(QStringLiteral("s1")));
    m_check = new QCheckBox(Text(QStringLiteral("10012")), this);
    m_check->setProperty("ctrlId", 10012);
    Content()->addWidget(m_check);
    AddButton(3);
    m_next = AddButton(1, true);
    AddButton(2);
    // The earlier choice is restored before the signal is connected, so the handler does not run
    // for it and the Next button is set by hand to match.
    m_check->setChecked(Installer().accepted);
    m_next->setEnabled(Installer().accepted);
    if (!Installer().accepted) m_check->setFocus();
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        // Written to the state at once, so the tick survives leaving the page with Back and coming
        // again.
        Installer().accepted = on;
        m_next->setEnabled(on);
    });
}

void CAgreementDialog::OnButton(int id) {
    // Checks the consent itself and not just the disabled button, so a call of OnButton cannot
    // pass the page without it.
    if (id == 1 && !Installer().accepted) return;
    CWizardDialog::OnButton(id);
}

// CHOOSEFOLDER ---------------------------------------------------------------------------------

CChooseFolderDialog::CChooseFolderDialog(QWidget* parent) : CWizardDialog("CHOOSEFOLDER", true, parent) {
    AddHeading();
    AddLabel(Content(), Text(QStringLiteral("s1")));
    AddLabel(Content(), Text(QStringLiteral("s2")));
    QGroupBox* group = Group(this, Text(QStringLiteral("g1")));
    auto* row = new QHBoxLayout(group);
    m_edit = new QLineEdit(Installer().destination, group);
    m_edit->setProperty("ctrlId", 10014);
    row->addWidget(m_edit, 1);
    auto* browse = new QPushButton(Text(QStringLiteral("10015")), group);
    browse->setProperty("ctrlId", 10015);
    row->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, [this] { OnButton(10015); });
    Content()->addWidget(group);
    // What the copy will use, as typed text can be short ("~/Cursors").
    m_fullPath = AddLabel(Content(), QString(), 10034);
    m_fullPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An empty result means the typed text gives no usable folder, and the label then shows the
    // message m1. The lambda is called once by hand below because textChanged does not fire for
    // the text the edit was built with.
    auto showFullPath = [this] {
        const QString folder = ResolvedFolder();
        m_fullPath->setText(folder.isEmpty() ? Text(QStringLiteral("m1")) : Text(QStringLiteral("s3")) + folder);
    };
    connect(m_edit, &QLineEdit::textChanged, this, showFullPath);
    showFullPath();
    Content()->addStretch(1);
    AddButton(3);
    AddButton(1, true);
    AddButton(2);
}

QString CChooseFolderDialog::ResolvedFolder() const {
    return Utf8(ResolveDestination(m_edit->text().toStdString(), QDir::homePath().toStdString()));
}

void CChooseFolderDialog::OnButton(int id) {
    if (id == 10015) {
        // Stores the typed text as it stands, so it is kept even when no folder is picked.
        Installer().destination = m_edit->text();
        // A destination still to be made opens at the folder it will be made in.
        QString start = Utf8(NearestExistingFolder(ResolvedFolder().toStdString()));
        if (start.isEmpty()) start = QDir::homePath();
        const QString folder = QFileDialog::getExistingDirectory(this, LoadLocalizedString(508), start);
        if (!folder.isEmpty()) {
            Installer().destination = folder;
            m_edit->setText(folder);
            m_edit->selectAll();
            m_edit->setFocus();
        }
        return;
    }
    if (id == 1) {
        const QString folder = ResolvedFolder();
        if (folder.isEmpty()) {
            QMessageBox::warning(this, windowTitle(), Text(QStringLiteral("m1")));
            m_edit->setFocus();
            return;
        }
        m_edit->setText(folder);
        // The copy page uses the stored destination as it is, so the resolved path has to be
        // stored here, not the typed text.
        Installer().destination = folder;
    } else if (id == 3) {
        // Back makes no check and keeps the text as typed, so ~/Cursors is shown again in that
        // form.
        Installer().destination = m_edit->text();
    }
    CWizardDialog::OnButton(id);
}

// COPYPROGRESS ---------------------------------------------------------------------------------

CCopyProgressDialog::CCopyProgressDialog(QWidget* parent) : CWizardDialog("COPYPROGRESS", true, parent) {
    AddHeading();
    AddLabel(Content(), Text(QStringLiteral("s1")));
    auto* fileRow = new QHBoxLayout;
    AddLabel(fileRow, Text(QStringLiteral("s2")))->setWordWrap(false);
    m_file = AddLabel(fileRow, QString(), 10017, true);
    fileRow->addStretch(1);
    Content()->addLayout(fileRow);
    auto* toRow = new QHBoxLayout;
    AddLabel(toRow, Text(QStringLiteral("s3")))->setWordWrap(false);
    AddLabel(toRow, Installer().destination, 10018, true);
    toRow->addStretch(1);
    Content()->addLayout(toRow);
    QGroupBox* group = Group(this, Text(QStringLiteral("g1")));
    auto* groupLayout = new QVBoxLayout(group);
    m_progress = new QProgressBar(group);
    m_progress->setProperty("ctrlId", 10016);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    groupLayout->addWidget(m_progress);
    Content()->addWidget(group);
    Content()->addStretch(1);
    AddButton(2);
}

// Covers a page that goes away without Finish. Finish resets the descriptor to -1 and the flag to
// false, so nothing is released twice.
CCopyProgressDialog::~CCopyProgressDialog() {
    if (m_folderFd >= 0) ::close(m_folderFd);
    if (m_waitCursor) QApplication::restoreOverrideCursor();
}

void CCopyProgressDialog::showEvent(QShowEvent* event) {
    CWizardDialog::showEvent(event);
    if (!m_started) {
        // A show event can come again, for instance after the page was hidden, and must not start
        // a second copy. The copy waits for the event loop, so it does not run inside the show.
        m_started = true;
        QTimer::singleShot(0, this, [this] { StartCopy(); });
    }
}

void CCopyProgressDialog::OnButton(int id) {
    // Cancel takes effect between two files, or at the end of the last pause.
    if (id == 2) m_cancelled = true;
}

// The pauses of the original copy are kept, but as timer steps: the page is painted and Cancel is
// heard between the files.
void CCopyProgressDialog::StartCopy() {
    if (m_cancelled) return Finish(kResultCancel);
    // A retry after the error page would otherwise still carry the earlier failure.
    Installer().errorDetail.clear();
    const std::string destination = Installer().destination.toStdString();
    int error = 0;
    // The descriptor stays open for the whole run: the files are written through it and, if need
    // be, removed through it.
    m_folderFd = OpenDestinationFolder(destination, m_made, error);
    if (m_folderFd < 0) return Fail(destination, error);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_waitCursor = true;
    QTimer::singleShot(Pause(500), this, [this] { CopyNext(); });
}

// Installs one file per call and schedules itself again, with m_next as the position between
// calls. An error or a cancel leaves through Finish and schedules nothing more.
void CCopyProgressDialog::CopyNext() {
    if (m_cancelled) return Finish(kResultCancel);
    const std::vector<CursorEntry>& cursors = Installer().package.cursors;
    if (m_next >= cursors.size()) {
        m_progress->setValue(99);
        // Until the page closes a cancel still takes back what was written.
        QTimer::singleShot(Pause(1000), this, [this] { Finish(m_cancelled ? kResultCancel : kResultNext); });
        return;
    }
    int error = 0;
    const std::string name = InstallCursorFile(m_folderFd, cursors[m_next], &error);
    if (error) {
        // The name is used even on failure, to say which file it was. The slash is added just
        // where it lacks: /opt/cursors gets one, a bare / does not.
        std::string path = Installer().destination.toStdString();
        if (path.empty() || path.back() != '/') path += '/';
        return Fail(path + name, error);
    }
    // Recorded after success, so a file that failed is not in the list given to RemoveInstalled.
    m_written.push_back(name);
    ++m_next;
    m_file->setText(Utf8(name));
    // m_next already counts this file: 3 of 7 give 100 * 3 / 7 = 42 in whole numbers. The list
    // cannot be empty here, as the test above returns in that case.
    m_progress->setValue(static_cast<int>(100 * m_next / cursors.size()));
    QTimer::singleShot(Pause(60), this, [this] { CopyNext(); });
}

void CCopyProgressDialog::Fail(const std::string& path, int error) {
    // The detail is set before Finish because Finish may append the kept files to it. NextStep
    // maps the Back result to the error page.
    Installer().errorDetail = QStringLiteral("\"%1\": %2").arg(Utf8(path), QString::fromLocal8Bit(std::strerror(error)));
    Finish(kResultBack);
}

void CCopyProgressDialog::Finish(int result) {
    // Stopped or failed: nothing of this run stays behind, or the user hears what does.
    std::vector<KeptFile> kept;
    // Removal works through the open folder, so it comes before the descriptor is closed. After a
    // complete run it is skipped and the files stay.
    if (result != kResultNext) kept = RemoveInstalled(m_folderFd, m_written, m_made);
    m_written.clear();
    m_made.clear();
    if (m_waitCursor) {
        // Restored before a message box may open, so that the box does not show the wait cursor.
        // Override cursors are stacked, so each one set needs one restore.
        QApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
    if (!kept.empty()) {
        const QString said = KeptFilesText(Installer().destination, kept);
        // After a failure the error page follows and shows this text; after a cancel no page
        // follows, so it is said here.
        if (result == kResultBack) Installer().errorDetail += QStringLiteral("\n\n") + said;
        else QMessageBox::warning(this, windowTitle(), said);
    }
    if (m_folderFd >= 0) {
        ::close(m_folderFd);
        m_folderFd = -1;
    }
    done(result);
}

// INSTALLDONE / INSTALLERROR -------------------------------------------------------------------

CInstallDoneDialog::CInstallDoneDialog(QWidget* parent) : CWizardDialog("INSTALLDONE", true, parent) {
    AddHeading();
    AddLabel(Content(), Text(QStringLiteral("10024")), 10024);
    QGroupBox* group = Group(this, Text(QStringLiteral("10026")), 10026);
    auto* groupLayout = new QVBoxLayout(group);
    auto* invite = new QLabel(Text(QStringLiteral("10027")), group);
    invite->setWordWrap(true);
    invite->setProperty("ctrlId", 10027);
    groupLayout->addWidget(invite);
    auto* visit = new QPushButton(Text(QStringLiteral("10020")), group);
    visit->setProperty("ctrlId", 10020);
    groupLayout->addWidget(visit, 0, Qt::AlignLeft);
    connect(visit, &QPushButton::clicked, this, [this] { OnButton(10020); });
    Content()->addWidget(group);
    Content()->addStretch(1);
    // A package without a web address shows no invitation; the widgets exist but stay hidden with
    // their group.
    if (Installer().package.webAddress.empty()) group->hide();
    AddButton(2, true);
}

void CInstallDoneDialog::OnButton(int id) {
    if (id == 10020) {
        if (!Installer().package.webAddress.empty()) OpenPackageWebAddress(Utf8(Installer().package.webAddress), this);
        return;
    }
    if (id == 2) {
        // The page stays until the desktop has answered: the wizard's end would end the opener
        // too. A folder it did not show is said.
        if (m_opening) return;
        // Set before the call, so a second click cannot open the folder twice while the answer is
        // awaited.
        m_opening = true;
        for (QPushButton* button : findChildren<QPushButton*>()) button->setEnabled(false);
        const QString folder = Installer().destination;
        // Both outcomes end the page with Cancel, which NextStep turns into ID_EXIT; a failure
        // shows its cause first.
        OpenOnDesktop(
            QUrl::fromLocalFile(folder), this,
            [this, folder](const QString& cause) {
                QMessageBox::warning(this, windowTitle(),
                                     InstallerText(521).arg(cause, QDir::toNativeSeparators(folder)));
                done(kResultCancel);
            },
            [this] { done(kResultCancel); });
    }
}

CInstallErrorDialog::CInstallErrorDialog(QWidget* parent) : CWizardDialog("INSTALLERROR", true, parent) {
    AddHeading();
    AddLabel(Content(), Text(QStringLiteral("s1")));
    // What failed, where, and the system's reason, before the general list.
    if (!Installer().errorDetail.isEmpty()) AddLabel(Content(), Installer().errorDetail, kInstallErrorDetailId, true);
    QGroupBox* group = Group(this, Text(QStringLiteral("g1")));
    auto* groupLayout = new QVBoxLayout(group);
    for (const char* key : {"s2", "s3", "s4"}) {
        auto* bullet = new QLabel(QStringLiteral("\u2022 ") + Text(QString::fromLatin1(key)), group);
        bullet->setWordWrap(true);
        groupLayout->addWidget(bullet);
    }
    Content()->addWidget(group);
    Content()->addStretch(1);
    // Back returns to the folder page, where the destination is still filled in; Cancel ends the
    // installer.
    AddButton(3, true);
    AddButton(2);
}

// ABOUTBOX -----------------------------------------------------------------------------------------

CAboutDialog::CAboutDialog(QWidget* parent) : CWizardDialog("ABOUTBOX", false, parent) {
    const CInstallerState& state = Installer();
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(StowlineIcon().pixmap(48, 48));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    // The title font comes from the shared state, so InitApplication must have run before this box
    // is built.
    AddLabel(titles, Utf8(state.package.title), 10006)->setFont(state.fonts.title);
    AddLabel(titles, Utf8(state.package.copyright), 10013, true);
    top->addLayout(titles, 1);
    Content()->addLayout(top);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    Content()->addWidget(line);
    auto* author = new QHBoxLayout;
    AddLabel(author, Text(QStringLiteral("s1")))->setWordWrap(false);
    AddLabel(author, Utf8(state.package.author), 10031, true)->setWordWrap(false);
    author->addStretch(1);
    Content()->addLayout(author);
    auto* web = new QHBoxLayout;
    AddLabel(web, Text(QStringLiteral("s2")))->setWordWrap(false);
    AddLabel(web, Utf8(state.package.webAddress), 10030, true)->setWordWrap(false);
    web->addStretch(1);
    Content()->addLayout(web);
    // The package comment goes through the same line breaking as the licence, since it too can
    // hold very long lines.
    Content()->addWidget(ReadOnlyText(this, PlainText(state.package.comment), 10032), 1);
    AddButton(2, true);
    setMinimumWidth(380);
}
