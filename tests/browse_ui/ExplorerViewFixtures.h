#pragma once
// A fixture folder and File Browser windows shown on it, run by heartbeat steps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "common/EventWait.h"
#include "settings/AppSettings.h"
#include "browse/BrowseFixtures.h"
#include "browse/ui/ExplorerTreeCtrl.h"
#include "browse/ui/ExplorerView.h"
#include "formats/ImageLoading.h"
#include "platform/QtConvert.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace browsetest {

namespace fs = std::filesystem;

// Runs heartbeat steps (50 ms apart, as the main frame does) until the condition holds.
inline bool RunSteps(CExplorerView& view, const std::function<bool()>& done, int maxMs = orvtest::kEventWaitMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < maxMs) {
        view.IdleStep();
        QApplication::processEvents();
        if (done()) return true;
        QTest::qWait(50);
    }
    return false;
}

// A double click on a row of a thumbnail list: the row alone selected, then the view's own
// activation signal, which its double click sends.
inline void DoubleClickRow(CExplorerListCtrl& list, int row) {
    list.SelectionModel()->clearSelection();
    list.SelectRow(row, true);
    QAbstractItemView* view = list.CurrentView();
    emit view->activated(view->model()->index(row, 0));
    QApplication::processEvents();
}

// The tree's node of a folder; invalid when the tree has none.
inline QModelIndex NodeOf(const CExplorerTreeCtrl& tree, const fs::path& folder) {
    const QString path = orv::ToQString(folder.string());
    std::function<QModelIndex(const QModelIndex&)> find = [&](const QModelIndex& parent) -> QModelIndex {
        for (int r = 0; r < tree.model()->rowCount(parent); ++r) {
            const QModelIndex child = tree.model()->index(r, 0, parent);
            if (child.data(CExplorerTreeCtrl::PathRole).toString() == path) return child;
            if (const QModelIndex deeper = find(child); deeper.isValid()) return deeper;
        }
        return {};
    };
    return find(QModelIndex());
}

inline std::vector<std::string> RowNames(const CExplorerView& view) {
    std::vector<std::string> names;
    const CExplorerListModel* model = view.List()->Model();
    for (int row = 0; row < model->rowCount(); ++row) names.push_back(model->Element(row)->m_strName);
    return names;
}

struct ExplorerFixture : ::testing::Test {
    CacheScope cache;
    orvtest::TempDir files;
    CAppSettings savedSettings = g_settings;

    void SetUp() override {
        RegisterImageFormatReaders();
        fs::create_directory(files / "Sub");
        WriteCursorFile(files / "arrow.cur", 3);
        orvtest::WriteAll(files / "wide.png", cursortest::EncodePng(190, 77, cursortest::PatternRgba(190, 77)));
        orvtest::WriteText(files / "broken.jpg", "not a picture");
        orvtest::WriteText(files / "readme.txt", "skipped");
        for (const char* name : {"arrow.cur", "wide.png", "broken.jpg"}) AgeFile(files / name, 100);
        g_settings.ActualDir.clear();
        g_settings.ActualPath = orv::ToQString(files.path().string());
        g_settings.ExplorerSortBy = 0;
        g_settings.ExplorerSortOrder = 0;
        g_settings.ExplorerThumbnailSize = 0;
    }
    void TearDown() override { g_settings = savedSettings; }

    // "arrow.cur" as the librarian's trash keeps it: a ".del" copy in `trash` with its record
    // (former name "Arrow.cur").
    bool DeleteArrowInto(const fs::path& trash) {
        fs::copy_file(files / "arrow.cur", trash / "file00000001.del");
        CExplorerElement record;
        record.m_strPath = (trash / "file00000001.del").string();
        record.m_strFromFolder = files.path().string();
        record.m_strFormerName = "Arrow.cur";
        return record.WriteInfoFile();
    }

    const CExplorerElement* Find(const CExplorerView& view, const std::string& name) {
        const int row = view.List()->FindRowByName(name);
        return row < 0 ? nullptr : view.List()->Model()->Element(row);
    }
};

// A view shown on the fixture folder with its list filled.
struct OpenView {
    CExplorerView view;
    explicit OpenView(const std::string& folder, const QRect& geometry = QRect(0, 0, 900, 600)) {
        view.setGeometry(geometry);
        view.show();
        QApplication::setActiveWindow(&view);
        view.OnInitialUpdate();
        EXPECT_TRUE(RunSteps(view, [&] {
            return view.ShownFolder().toStdString() == folder && view.List()->Model()->rowCount() > 0 &&
                   view.List()->m_bThumbnailsDone;
        }));
    }
    void Select(const std::string& name) {
        view.List()->SelectRow(view.List()->FindRowByName(name), true);
        view.List()->CurrentView()->setFocus();
        view.OnListFocused();
    }
};


// The trash of the test, not the user's.
struct TestTrash {
    QByteArray saved = qgetenv("XDG_DATA_HOME");
    explicit TestTrash(const fs::path& home) { qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home.string())); }
    ~TestTrash() {
        if (saved.isEmpty()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", saved);
    }
};

// Answers the modal windows as the user does and keeps the texts of the message boxes: a message
// box takes Y when it has Yes, else Enter; the rename dialog takes `name` typed over its text and
// a click on OK. With `before`, the first window waits: `before` changes the disk, then the
// answer waits until `heard` says the program knows of it (or the longest wait has passed). `heartbeat` runs every 50 ms
// meanwhile, as the main window's does.
class ModalAnswers {
public:
    QStringList texts;
    // Questions that get No: those whose text begins with one of these.
    QStringList noTo;
    // Runs once as each window opens, before it is answered, with a message box's text or a
    // dialog's title: another program acting while that question is open.
    std::function<void(const QString& shown)> whileOpen;
    explicit ModalAnswers(std::function<void()> heartbeat = {}, std::function<void()> before = {},
                          std::function<bool()> heard = {}, QString name = {})
        : m_heartbeat(std::move(heartbeat)), m_before(std::move(before)), m_heard(std::move(heard)), m_name(std::move(name)) {
        SetMessageBoxHook({});
        SetModalDialogHook({});
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start();
    }

private:
    void Tick() {
        if (++m_ticks % 5 == 0 && m_heartbeat) m_heartbeat();
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (m_before) {
            std::exchange(m_before, {})();
            m_waiting.start();
            return;
        }
        // Never heard of: answered all the same, and the test's checks tell.
        if (m_heard && !m_heard() && m_waiting.elapsed() < orvtest::kEventWaitMs) return;
        m_heard = {};
        // A key that came before the window could take it is given again.
        if (modal == m_last && m_ticks % 20 != 0) return;
        const bool fresh = modal != m_last;
        m_last = modal;
        if (fresh && whileOpen) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) whileOpen(box->text().remove(QChar(0x200B)));
            else if (dynamic_cast<CVtDialog*>(modal)) whileOpen(modal->windowTitle());
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (fresh) texts << box->text().remove(QChar(0x200B));
            QWidget* focus = QApplication::focusWidget();
            const bool no = box->button(QMessageBox::No) &&
                            std::any_of(noTo.begin(), noTo.end(), [&](const QString& start) { return box->text().startsWith(start); });
            QTest::keyClick(focus && focus->window() == box ? focus : box,
                            no ? Qt::Key_N : box->button(QMessageBox::Yes) ? Qt::Key_Y : Qt::Key_Return);
        } else if (auto* dialog = dynamic_cast<CVtDialog*>(modal)) {
            auto* edit = qobject_cast<QLineEdit*>(dialog->GetDlgItem(5304));
            if (!edit) {
                // Any other dialog of the program: taken as it opens, by its OK button.
                if (auto* ok = qobject_cast<QPushButton*>(dialog->GetDlgItem(IDOK)))
                    QTest::mouseClick(ok, Qt::LeftButton);
                return;
            }
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, m_name);
            QTest::mouseClick(qobject_cast<QPushButton*>(dialog->GetDlgItem(IDOK)), Qt::LeftButton);
        }
    }

    std::function<void()> m_heartbeat, m_before;
    std::function<bool()> m_heard;
    QString m_name;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    QElapsedTimer m_waiting;
    int m_ticks = 0;
};

}  // namespace browsetest
