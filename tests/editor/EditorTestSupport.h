#pragma once
// The editor's tests run in a whole program start (the shell's sandbox) with the editor
// registered, a shown main window, and cursor files written by the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "cursor/CurIcoFile.h"
#include "cursor/CursorFixtures.h"
#include "editor/CursorEditorKinds.h"
#include "editor/CursorView.h"
#include "editor/FormatListBars.h"
#include "platform/MDIChildWnd.h"

namespace editortest {

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCursorEditorKinds();
        {
            CProfileStore store(box.AppIni());
            store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
            store.WriteProfileInt("specs", "ReorganiseAuto", 0);
        }
        ASSERT_TRUE(box.Start());
        box.Frame().resize(1000, 800);
        box.Frame().show();
    }
    void TearDown() override { box.Stop(); }
    QString WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        return box.File(name,
                        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    }
    QString WriteCur(const std::string& name, const std::vector<std::unique_ptr<CIconImage>>& images) {
        std::vector<const CIconImage*> list;
        for (const auto& i : images) list.push_back(i.get());
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(WriteCurToMemory(bytes, list));
        return WriteBytes(name, bytes);
    }
    // Opens a file in a normal 700 x 600 window; the editing view or null.
    CCursorView* Open(const QString& path) {
        CDocument* doc = box.app->OpenDocumentFile(path);
        auto* view = doc ? dynamic_cast<CCursorView*>(doc->GetFirstView()) : nullptr;
        if (view && view->GetParentFrame()) {
            view->GetParentFrame()->showNormal();
            view->GetParentFrame()->resize(700, 600);
        }
        QCoreApplication::processEvents();
        return view;
    }
    CCursorView* OpenOne(const std::string& name, int size, int bits) {
        std::vector<std::unique_ptr<CIconImage>> images;
        images.push_back(cursortest::MakeImage(size, size, bits, 1));
        return Open(WriteCur(name, images));
    }
    // The widget point of the centre of an image pixel.
    static QPoint PixelPoint(CCursorView* view, int x, int y) {
        const QRect r = view->ImageScreenRect();
        return r.topLeft() + QPoint(x * view->m_nZoom + view->m_nZoom / 2, y * view->m_nZoom + view->m_nZoom / 2);
    }
    // A click on a row of an animation's frame list (with Shift or Ctrl as given), in the active
    // window; true once the view shows frame `current`, which it takes at its heartbeat.
    bool ClickFrame(CCursorView* view, int row, Qt::KeyboardModifiers modifiers, int current) {
        CAniFrameListBox* strip = view->GetFrameListBox();
        if (!strip || !strip->item(row)) return false;
        QApplication::setActiveWindow(&box.Frame());
        view->GetParentFrame()->mdiArea()->setActiveSubWindow(view->GetParentFrame());
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, modifiers, strip->visualItemRect(strip->item(row)).center());
        return QTest::qWaitFor(
            [&] {
                box.Frame().RunUpdateOnce();
                return view->GetCurrentObject() == view->GetDoc()->GetImage(current);
            },
            orvtest::kEventWaitMs);
    }
    apptest::AppSandbox box;
};

}  // namespace editortest
