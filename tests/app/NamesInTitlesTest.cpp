// A name the user gave shows as it is in window titles: a "[*]" in it is not taken for the
// modified mark.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QTextLayout>
#include <QWindow>

#include <algorithm>

#include "AppTestSupport.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "editor/CursorEditorKinds.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"
#include "platform/View.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"

namespace {

// What Qt shows in the title bar of a window given this title.
QString ShownTitle(const QString& title) {
    QWidget probe;
    probe.winId();
    probe.setWindowTitle(title);
    return probe.windowHandle()->title();
}

}  // namespace

// Files opened from the command line: the document window's title, the main window's title while
// the document window is maximised, and the Window menu's entry show the file's name as it is.
TEST(NamesShownAsTheyAre, TitlesShowTheNamesOfOpenedFiles) {
    apptest::AppSandbox box;
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString png = apptest::Q(box.dir / "c[*] &lt;.png");
    ASSERT_TRUE(picture.save(png, "PNG"));
    const struct {
        QString path;
        QString name;
    } rows[] = {
        {box.CursorFile("a[*] & <b>x.cur"), QStringLiteral("a[*] & <b>x.cur")},
        {box.CursorFile("*]b[*][*].ani"), QStringLiteral("*]b[*][*].ani")},
        {png, QStringLiteral("c[*] &lt;.png")},
    };
    CProfileStore(box.AppIni()).WriteProfileInt("prefs", "NewProjectAtStartup", 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        ASSERT_TRUE(box.Start({row.path}));
        box.Frame().resize(1000, 760);
        box.Frame().show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box.OpenCount() == 1; }, orvtest::kEventWaitMs));
        auto* frame = dynamic_cast<CMDIChildWnd*>(box.Frame().MdiArea()->currentSubWindow());
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->GetActiveDocument()->GetPathName(), row.path);

        const QString shown = ShownTitle(frame->windowTitle());
        EXPECT_TRUE(shown.contains(row.name)) << shown.toStdString();

        frame->showMaximized();
        QCoreApplication::processEvents();
        EXPECT_EQ(box.Frame().windowHandle()->title(), AppTitle() + " - [" + shown + ']');

        QMenu* windowMenu = apptest::MenuHolding(box.Frame(), 57650);  // Cascade
        ASSERT_NE(windowMenu, nullptr);
        QStringList entries;
        for (QAction* a : windowMenu->actions())
            if (a->property("mdiChild").toBool() && !a->isSeparator())
                entries << a->text().mid(4).replace(QStringLiteral("&&"), QStringLiteral("&"));
        EXPECT_EQ(entries, QStringList{shown});

        box.Stop();
    }
}

namespace {

// Whether the characters of `text` from `from` on are drawn left to right, one after the other,
// each to the right of every character before `from` (as a left-to-right line lays them out).
bool DrawnInOrderAfter(const QString& text, int from) {
    QTextLayout layout(text, QApplication::font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    qreal before = 0;
    for (int i = 0; i <= from; ++i) before = std::max(before, line.cursorToX(i));
    qreal last = before - 0.5;
    for (int i = from + 1; i < text.size(); ++i) {
        const qreal x = line.cursorToX(i);
        if (x <= last) return false;
        last = x;
    }
    return true;
}

}  // namespace

// Ctrl+I, a name partly written right to left typed into the real dialog, Return: the window's
// title and its Window menu entry keep the size text after the name whole and in its order.
TEST(NamesShownAsTheyAre, ARightToLeftNameLeavesTheSizeTextWhole) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    RegisterCursorEditorKinds();  // the new-project dialogs
    box.Frame().resize(1000, 760);
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    const QString name = QStringLiteral("Проект ✓ مؤشر");
    SetModalDialogHook([&](CVtDialog& dialog) {
        auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(5291));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        // Typed letter by letter as a keyboard of those scripts sends them.
        for (const QChar letter : name) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(letter));
            QApplication::sendEvent(edit, &release);
        }
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box.Frame(), Qt::Key_I,
                    Qt::ControlModifier);
    SetModalDialogHook({});
    auto* frame = dynamic_cast<CMDIChildWnd*>(box.Frame().MdiArea()->currentSubWindow());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetActiveDocument()->GetTitle(), name);
    const QString title = ShownTitle(frame->windowTitle());
    const QString isolated = QChar(0x2068) + name + QChar(0x2069);
    EXPECT_TRUE(title.startsWith(isolated + " - ")) << title.toStdString();
    // The size text begins at the first " - " after the name.
    const auto sizeTextAt = [&](const QString& text) { return text.indexOf(" - ", text.indexOf(name) + name.size()); };
    EXPECT_TRUE(DrawnInOrderAfter(title, sizeTextAt(title) - 1)) << title.toStdString();

    QMenu* windowMenu = apptest::MenuHolding(box.Frame(), 57650);  // Cascade
    ASSERT_NE(windowMenu, nullptr);
    QStringList entries;
    for (QAction* a : windowMenu->actions())
        if (a->property("mdiChild").toBool() && !a->isSeparator()) entries << a->text();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains(isolated)) << entries[0].toStdString();
    EXPECT_TRUE(DrawnInOrderAfter(entries[0], sizeTextAt(entries[0]) - 1)) << entries[0].toStdString();
}
