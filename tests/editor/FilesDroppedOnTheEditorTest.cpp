// Files dragged from the File Browser's list onto a cursor project's grid or an image project:
// every kind the list shows a picture of (cursors, animated cursors, icons, images) is inserted
// into the current format as a floating selection, or becomes a layer, as the user drags them:
// press, several moves, release; a file that does not read says so.
#include "DialogScriptSupport.h"
#include "EditorTestSupport.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <functional>
#include <QImage>
#include <QMdiSubWindow>
#include <QTest>

#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ExplorerListModel.h"
#include "browse/ui/ExplorerView.h"
#include "common/EventWait.h"
#include "common/TestSupport.h"
#include "cursor/AniFile.h"
#include "cursor/CursorObject.h"
#include "cursor/ui/CursorDoc.h"
#include "imagedoc/ImageObjectDoc.h"
#include "imagedoc/ImageObjectView.h"
#include "platform/QtConvert.h"
#include "settings/AppSettings.h"
#include "ui/WinStyles.h"

namespace {

class FilesDroppedOnTheEditor : public editortest::EditorTest {
protected:
    // A 16 x 16 opaque red picture with a transparent corner.
    QString Png(const std::string& name) {
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(qRgba(255, 0, 0, 255));
        picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
        const QString path = box.File("drops/" + name, QByteArray());
        EXPECT_TRUE(picture.save(path));
        return path;
    }
    // The File Browser on `folder`, with its list filled (at least `rows` rows).
    CExplorerView* OpenFileBrowser(const QString& folder, int rows = 4) {
        g_settings.ActualDir.clear();
        g_settings.ActualPath = folder;
        if (!apptest::ChooseMenuCommand(box.Frame(), 32908)) return nullptr;  // File > File Browser
        QCoreApplication::processEvents();
        auto* view = dynamic_cast<CExplorerView*>(box.Frame().ActiveChildFrame()->GetActiveView());
        if (!view) return nullptr;
        const bool filled = QTest::qWaitFor(
            [&] {
                box.Frame().OnTimer();
                view->IdleStep();
                return view->ShownFolder() == folder && view->List()->Model()->rowCount() >= rows &&
                       view->List()->m_bThumbnailsDone;
            },
            orvtest::kEventWaitMs);
        return filled ? view : nullptr;
    }
    // Each window a list drop reaches: what it holds before and after a drop.
    struct Target {
        const char* name;
        int command, dialog;
        std::function<int(CView*)> count;  // undo steps of the cursor, filled layers of the image project
        int added;                         // what one inserted picture adds to the count
    };
    static const std::vector<Target>& Targets() {
        static const std::vector<Target> targets = {
            {"cursor project", 33322, 1489,
             [](CView* v) {
                 auto* view = dynamic_cast<CCursorView*>(v);
                 CCursorObject* format = view ? view->GetCurrentObject() : nullptr;
                 if (!format) return -1;
                 const bool inserted = format->HasFloatingSelection();
                 if (inserted) format->DropFloatingSelection();
                 return format->m_undo.m_nUndoCurrent * 2 + inserted;
             },
             3},  // one more undo step and a floating selection
            {"image project", 33346, 1500,
             [](CView* v) {
                 auto* view = dynamic_cast<CImageObjectView*>(v);
                 CImageObjectDoc* doc = view ? view->GetObjectDoc() : nullptr;
                 const CLayeredImage* image = doc ? doc->GetImage(0) : nullptr;
                 if (!image) return -1;
                 int filled = 0;  // a new project's empty layer takes the first picture
                 for (int i = 0; i < doc->GetLayerCount(0); ++i) filled += !image->GetLayer(i)->IsEmpty();
                 return filled;
             },
             1},
        };
        return targets;
    }
    // A new document of the target's kind (File > New, as offered) in a window beside the
    // browser's; its view.
    CView* OpenBeside(CExplorerView& browser, const Target& t) {
        {
            editortest::DialogAnswers newProject;
            newProject.answers[t.dialog] = [](CVtDialog& dlg) { editortest::PressButton(dlg, IDOK); };
            box.Frame().RouteCommand(t.command);
            QCoreApplication::processEvents();
        }
        CView* view = box.Frame().ActiveChildFrame()->GetActiveView();
        if (!view || view == &browser) return nullptr;
        auto* browserWindow = qobject_cast<QMdiSubWindow*>(browser.GetParentFrame());
        auto* targetWindow = qobject_cast<QMdiSubWindow*>(view->GetParentFrame());
        if (!browserWindow || !targetWindow) return nullptr;
        browserWindow->showNormal();
        targetWindow->showNormal();
        const QSize area = targetWindow->mdiArea()->viewport()->size();
        browserWindow->setGeometry(0, 0, area.width() / 2 - 4, area.height());
        targetWindow->setGeometry(area.width() / 2, 0, area.width() / 2, area.height());
        QCoreApplication::processEvents();
        return view;
    }
    // Press on the item, move past the drag distance and across to the grid's centre, release.
    static void DragOnto(CExplorerView& source, const std::string& name, QWidget* target) {
        QAbstractItemView* list = source.List()->CurrentView();
        const int row = source.List()->FindRowByName(name);
        ASSERT_GE(row, 0) << name;
        list->scrollTo(list->model()->index(row, 0));
        QWidget* from = list->viewport();
        const QPoint start = list->visualRect(list->model()->index(row, 0)).center();
        QTest::mousePress(from, Qt::LeftButton, {}, start);
        QTest::mouseMove(from, start + QPoint(12, 12));
        ASSERT_TRUE(source.List()->IsDragging());
        const QPoint over = from->mapFromGlobal(target->mapToGlobal(target->rect().center()));
        for (int step = 1; step <= 4; ++step) {
            const QPoint p = start + (over - start) * step / 4;
            QTest::mouseEvent(QTest::MouseMove, from, Qt::NoButton, Qt::NoModifier, p);
        }
        QTest::mouseRelease(from, Qt::LeftButton, {}, over);
        QCoreApplication::processEvents();
    }
};

}  // namespace

TEST_F(FilesDroppedOnTheEditor, EveryPictureFileKindIsInserted) {
    const QString png = Png("picture.png");
    const QString folder = QFileInfo(png).path();
    // A cursor and an icon as another tool writes them, and an animated cursor of ours.
    const bool icotool = orvtest::HasProgram("icotool");
    if (icotool) {
        ASSERT_EQ(orvtest::RunCommand("icotool -c --cursor --hotspot-x=1 --hotspot-y=1 -o '" +
                                      orv::ToStdString(folder + "/c1.cur") + "' '" + orv::ToStdString(png) + "'"),
                  0);
        ASSERT_EQ(orvtest::RunCommand("icotool -c -o '" + orv::ToStdString(folder + "/i1.ico") + "' '" +
                                      orv::ToStdString(png) + "'"),
                  0);
    } else {
        std::vector<std::unique_ptr<CIconImage>> images;
        images.push_back(cursortest::MakeImage(16, 16, 32, 2));
        QFile::rename(WriteCur("c1.cur", images), folder + "/c1.cur");
    }
    {
        std::vector<std::unique_ptr<CIconImage>> frames;
        for (uint32_t i = 1; i <= 2; ++i) frames.push_back(cursortest::MakeImage(16, 16, 32, i, 0, 0, 10));
        std::vector<const CIconImage*> list;
        for (const auto& f : frames) list.push_back(f.get());
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(WriteAniToMemory(bytes, list, "", ""));
        QFile::rename(WriteBytes("a1.ani", bytes), folder + "/a1.ani");
    }

    CExplorerView* browser = OpenFileBrowser(folder);
    ASSERT_NE(browser, nullptr);
    std::vector<std::string> names = {"c1.cur", "picture.png", "a1.ani"};
    if (icotool) names.push_back("i1.ico");

    for (const Target& t : Targets()) {
        SCOPED_TRACE(t.name);
        CView* view = OpenBeside(*browser, t);
        ASSERT_NE(view, nullptr);
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const int before = t.count(view);
            ASSERT_GE(before, 0);
            DragOnto(*browser, name, view);
            EXPECT_EQ(box.Frame().ActiveChildFrame()->GetActiveView(), view) << "the window is active";
            // A cursor: one more undo step and a floating selection; an image project: one layer.
            EXPECT_EQ(t.count(view), before + t.added) << "inserted";
            EXPECT_TRUE(view->GetDocument()->IsModified());
        }
        view->GetParentFrame()->close();
        QCoreApplication::processEvents();
    }
}

// Several files selected in the File Browser (Ctrl+A) and dragged: onto an image project each
// becomes a layer, as files dropped from another program do; a cursor format takes the first
// file's picture and says which files were left out.
TEST_F(FilesDroppedOnTheEditor, SeveralFilesDraggedAreAllTakenOrNamed) {
    const QString first = Png("one.png");
    Png("two.png");
    Png("three.png");
    const QString folder = QFileInfo(first).path();
    CExplorerView* browser = OpenFileBrowser(folder, 3);
    ASSERT_NE(browser, nullptr);
    for (const Target& t : Targets()) {
        SCOPED_TRACE(t.name);
        const bool cursor = t.command != 33346;
        CView* view = OpenBeside(*browser, t);
        ASSERT_NE(view, nullptr);
        const int before = t.count(view);
        ASSERT_GE(before, 0);
        QAbstractItemView* list = browser->List()->CurrentView();
        box.Frame().MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(browser->GetParentFrame()));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::processEvents();
        ASSERT_EQ(browser->List()->SelectedPaths().size(), 3u);
        box.prompts.messages.clear();
        DragOnto(*browser, "two.png", view);
        if (cursor) {
            EXPECT_EQ(t.count(view), before + t.added) << "the first file's picture";
            ASSERT_EQ(box.prompts.messages.size(), 1) << "the files left out are named";
            const QString said = box.prompts.messages.front();
            EXPECT_TRUE(said.contains(QStringLiteral("\"one.png\" was inserted"))) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("\nthree.png")) && said.contains(QStringLiteral("\ntwo.png")))
                << said.toStdString();
        } else {
            EXPECT_EQ(t.count(view), before + 3) << "one layer for each dragged file";
            EXPECT_TRUE(box.prompts.messages.isEmpty());
        }
        view->GetParentFrame()->close();
        QCoreApplication::processEvents();
    }
}

// A dragged file that does not read (made whole by another tool, then cut in half) says so as
// File > Import says it: the Load Error prompt with its path, on a cursor project and on an image
// project, dragged from the File Browser or, onto an image project, dropped from the desktop.
// Cancel leaves the window as it was; Retry with another file's path inserts that file's picture.
TEST_F(FilesDroppedOnTheEditor, AFileThatDoesNotReadGetsTheLoadErrorPrompt) {
    const QString png = Png("picture.png");
    const QString folder = QFileInfo(png).path();
    std::vector<std::string> names;
    auto cutInHalf = [&](const QString& whole, const std::string& name) {
        QFile in(whole);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        ASSERT_GT(bytes.size(), 100);
        box.File("drops/" + name, bytes.left(bytes.size() / 2));
        names.push_back(name);
    };
    {
        std::vector<std::unique_ptr<CIconImage>> images;
        images.push_back(cursortest::MakeImage(32, 32, 32, 2));
        cutInHalf(WriteCur("whole.cur", images), "cut.cur");
    }
    if (orvtest::HasProgram("convert")) {
        for (const char* ext : {"tga", "pcx"}) {
            const QString whole = apptest::Q(box.dir / (std::string("whole.") + ext));
            ASSERT_EQ(orvtest::RunCommand("convert '" + orv::ToStdString(png) + "' '" + orv::ToStdString(whole) + "'"), 0);
            cutInHalf(whole, std::string("cut.") + ext);
        }
    }
    CExplorerView* browser = OpenFileBrowser(folder, static_cast<int>(names.size()) + 2);
    ASSERT_NE(browser, nullptr);

    for (const Target& t : Targets()) {
        SCOPED_TRACE(t.name);
        CView* view = OpenBeside(*browser, t);
        ASSERT_NE(view, nullptr);
        const int before = t.count(view);
        ASSERT_GE(before, 0);
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            QString shown;
            editortest::DialogAnswers answers;
            answers.answers[1296] = [&](CVtDialog& dlg) {
                shown = dlg.GetDlgItemText(5513);
                editortest::PressButton(dlg, IDCANCEL);
            };
            DragOnto(*browser, name, view);
            EXPECT_EQ(answers.shown, std::vector<int>{1296}) << "the Load Error prompt";
            EXPECT_EQ(shown, folder + "/" + QString::fromStdString(name));
            EXPECT_EQ(t.count(view), before) << "nothing inserted";
        }
        {
            editortest::DialogAnswers answers;
            answers.answers[1296] = [&](CVtDialog& dlg) {
                auto* edit = dlg.GetDlgItem(5513);
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, png);
                editortest::PressButton(dlg, IDOK);
            };
            DragOnto(*browser, names.front(), view);
            EXPECT_EQ(answers.shown, std::vector<int>{1296});
            EXPECT_EQ(t.count(view), before + t.added) << "Retry inserts the picture of the path typed";
        }
        if (t.command == 33346) {
            editortest::DialogAnswers answers;
            answers.answers[1296] = [](CVtDialog& dlg) { editortest::PressButton(dlg, IDCANCEL); };
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(folder + "/" + QString::fromStdString(names.front()))});
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(view, &enter);
            ASSERT_TRUE(enter.isAccepted());
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(view, &drop);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !answers.shown.empty(); }, orvtest::kEventWaitMs))
                << "a desktop drop says so too, once the drop has ended";
            EXPECT_EQ(t.count(view), before + t.added);
        }
        view->GetParentFrame()->close();
        QCoreApplication::processEvents();
    }
}
