// The file dialog with places: the side bar, choosing and cancelling.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "filedialogs/FileDialogEx.h"
#include "ui/WinStyles.h"

// Checks the side bar's places, then runs the dialog modally twice, once accepted and once
// cancelled. DoModal blocks, so each answer is queued beforehand as a zero timer that fires once
// the dialog's event loop runs.
TEST(FileDialogEx, PlacesBarAndResults) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty file is enough: the open dialog only needs the name to exist when it is accepted.
    QFile f(dir.filePath(QStringLiteral("one.cur")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    const QList<QUrl> places = CFileDialogEx::PlacesBarUrls();
    ASSERT_FALSE(places.isEmpty());
    EXPECT_EQ(places.first(), QUrl::fromLocalFile(QDir::homePath()));
    EXPECT_EQ(places.last(), QUrl::fromLocalFile(QDir::rootPath()));

    CFileDialogEx open(true, QStringLiteral("cur"), dir.filePath(QStringLiteral("one.cur")),
                       QStringLiteral("Cursor Files (*.cur)|*.cur||"));
    EXPECT_EQ(open.Dialog().sidebarUrls(), places);
    EXPECT_TRUE(open.Dialog().testOption(QFileDialog::DontUseNativeDialog));
    // QFileDialog keeps accept protected, so it is invoked by name; reject is public and can be
    // called directly below.
    QTimer::singleShot(0, &open.Dialog(), [&] { QMetaObject::invokeMethod(&open.Dialog(), "accept"); });
    EXPECT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(QFileInfo(open.GetPathName()), QFileInfo(dir.filePath(QStringLiteral("one.cur"))));

    CFileDialogEx save(false, QStringLiteral("cur"), dir.filePath(QStringLiteral("two")));
    QTimer::singleShot(0, &save.Dialog(), [&] { save.Dialog().reject(); });
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    EXPECT_TRUE(save.GetFileNames().isEmpty());
}
