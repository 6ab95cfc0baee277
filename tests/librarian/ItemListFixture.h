#pragma once
// The program's librarian alone beside the documents, showing a folder of files in its item list
// (Details view), with the dialogs answered by the test. Keys go where the focus is, as the user
// types them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include <functional>
#include <initializer_list>

#include "browse/ui/ExplorerView.h"
#include "common/EventWait.h"
#include "librarian/ItemPropertySheet.h"
#include "librarian/LibrarianTestSupport.h"
#include "settings/AppSettings.h"
#include "ui/VtDialog.h"

namespace libtest {

inline bool WritePng(const QString& path, QColor colour) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

inline QString GoneText(const char* name) { return QStringLiteral("'%1' is no longer there").arg(name); }

struct ItemListFixture : ::testing::Test {
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = nullptr;
    QString folder;
    std::function<void(CVtDialog&)> onDialog;

    void SetUp() override {
        RegisterExplorerKind();
        bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 780, 580));
        ASSERT_TRUE(bar);
        g_settings.LibrarianItemInformation = 1;
        g_settings.LibrarianAskDeletion = 0;
        g_nItemPropLastPage = 0;
        SetModalDialogHook([this](CVtDialog& d) {
            QApplication::setActiveWindow(&d);
            if (onDialog) onDialog(d);
            else static_cast<QDialog&>(d).reject();
        });
    }
    void TearDown() override {
        SetModalDialogHook({});
        box.Stop();
        RegisterLibrarianBar({});
    }
    // A fresh folder of the librarian with these files, shown in the list.
    void ShowFolder(const QString& name, std::initializer_list<const char*> files) {
        folder = g_strLibrarianRoot + name;
        ASSERT_TRUE(QDir().mkpath(folder));
        uint32_t seed = 1;
        for (const char* file : files) {
            const QString path = folder + '/' + file;
            if (path.endsWith(".png")) ASSERT_TRUE(WritePng(path, QColor::fromHsv(static_cast<int>(seed++) * 40, 200, 200)));
            else ASSERT_TRUE(libtest::WriteCursorFile(path, seed++));
        }
        Show(folder);
        bar->FileList()->SetViewMode(3);
        for (const char* file : files) ASSERT_GE(bar->FileList()->FindRowByName(file), 0) << file;
    }
    void Show(const QString& path) { libtest::ShowPathInFrame(box, *bar, path); }
    QAbstractItemView* Items() const { return bar->FileList()->CurrentView(); }
    void Select(std::initializer_list<const char*> names) {
        Items()->setFocus();
        bar->FileList()->SelectionModel()->clearSelection();
        for (const char* name : names) {
            const int row = bar->FileList()->FindRowByName(name);
            ASSERT_GE(row, 0) << name;
            bar->FileList()->SelectionModel()->select(bar->FileList()->Model()->index(row, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    void Type(int key, Qt::KeyboardModifiers modifiers = {}) { libtest::TypeInFrame(box.Frame(), key, modifiers); }
    // The folder watch has brought the list up to date with the disk (the heartbeat runs inside
    // the open dialog as it does in the program).
    bool ListFollows(const char* name, bool shown) {
        return QTest::qWaitFor(
            [&] {
                box.Frame().OnTimer();
                return (bar->FileList()->FindRowByName(name) >= 0) == shown;
            },
            orvtest::kEventWaitMs);
    }
    void Remove(const char* name) {
        ASSERT_TRUE(QFile::remove(folder + '/' + name)) << name;
        ASSERT_TRUE(ListFollows(name, false)) << name;
    }
    QString Told() const { return box.prompts.messages.join('|'); }
    QStringList Files(const QString& pattern) const { return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name); }
};

}  // namespace libtest
