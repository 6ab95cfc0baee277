#pragma once
// A save in place that a full disk cuts short: the window says why, and the file keeps its bytes
// and its time (the old content put back); with room again, Ctrl+S saves without a question about
// another program's change and without a refusal. Run for each kind of document.

#include <gtest/gtest.h>

#include <pwd.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <span>

#include "AppTestSupport.h"
#include "common/SmallDisk.h"
#include "platform/FilesAsNobody.h"
#include "util/TempFiles.h"

struct SaveCutShortCase {
    const char* name;                         // the file's name
    std::function<QByteArray()> content;      // the file as it is read
    std::function<void(CDocument&)> grow;     // an edit that makes the file larger
};

// Each file sits, owned by an ordinary user, in a folder that user may not add files to, on a
// disk with room for the old file but not the grown one; the user saves with Ctrl+S, then again
// once there is room. `box` is started; its frame is made the active window.
inline void RunSaveCutShortCases(apptest::AppSandbox& box, std::span<const SaveCutShortCase> cases) {
    using namespace testdisk;
    const std::filesystem::path small = box.dir / "small";
    SmallDisk disk(small, 1024);
    if (!disk.mounted) GTEST_SKIP() << "no small disk can be mounted here";
    const passwd* pw = ::getpwnam("nobody");
    ASSERT_NE(pw, nullptr);
    ASSERT_EQ(::chmod(box.dir.path().c_str(), 0755), 0);
    // The user's own temporary folder, where a library is built before it replaces the file.
    const std::string temp = GetTempFolderPath();
    ASSERT_FALSE(temp.empty());
    ASSERT_EQ(::chown(temp.c_str(), pw->pw_uid, pw->pw_gid), 0);
    box.GiveSavesFolderTo(pw->pw_uid, pw->pw_gid);
    CMainFrame& frame = box.Frame();
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    for (const SaveCutShortCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = apptest::Q(small / c.name);
        const QByteArray content = c.content();
        ASSERT_FALSE(content.isEmpty());
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid), 0);
        CDocument* doc = box.app->OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        c.grow(*doc);
        ASSERT_TRUE(doc->IsModified());
        // The rest of the disk is taken but for a little: the old file fits, the grown one not.
        const QString filler = apptest::Q(small / "filler");
        {
            QFile f(filler);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1024 * 1024 - 32 * 1024 - ((content.size() + 4095) / 4096) * 4096, 'f'));
        }
        ASSERT_EQ(::chmod(small.c_str(), 0555), 0);
        const Stamp before = StampOf(path);
        box.prompts.messages.clear();
        doc->GetFirstView()->setFocus();
        QWidget* focus = QApplication::focusWidget();
        {
            FilesAsNobody nobody;
            QTest::keyClick(focus ? focus : static_cast<QWidget*>(&frame), Qt::Key_S, Qt::ControlModifier);
        }
        EXPECT_TRUE(doc->IsModified()) << "the save failed";
        EXPECT_FALSE(box.prompts.messages.isEmpty()) << "and said so";
        EXPECT_TRUE(StampOf(path) == before) << "the file is as it was, time and all";

        // Room again: the next save asks nothing about another program and is not refused.
        ASSERT_TRUE(QFile::remove(filler));
        box.prompts.messages.clear();
        focus = QApplication::focusWidget();
        {
            FilesAsNobody nobody;
            QTest::keyClick(focus ? focus : static_cast<QWidget*>(&frame), Qt::Key_S, Qt::ControlModifier);
        }
        EXPECT_FALSE(doc->IsModified()) << box.prompts.messages.join(" | ").toStdString();
        EXPECT_TRUE(box.prompts.messages.filter(QStringLiteral("another program")).isEmpty())
            << box.prompts.messages.join(" | ").toStdString();
        EXPECT_GT(StampOf(path).bytes.size(), content.size());
        ASSERT_EQ(::chmod(small.c_str(), 0755), 0);
        doc->SetModifiedFlag(false);
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
        ASSERT_TRUE(QFile::remove(path)) << "the next case has the disk to itself";
    }
}
