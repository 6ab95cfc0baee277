// The File Browser's new cursor projects from a large picture file: the file is read and its
// picture made (a strip of square frames, or a square) beside the window, which repaints and
// shows the progress. Esc stops the work: no project, no dialog, no message, and the Esc does
// not reach the dialog of the next run; left to run, the project holds the picture.
#include "editor/DialogScriptSupport.h"
#include "editor/EditorTestSupport.h"
#include "editor/LongWorkSupport.h"

#include <QImage>
#include <QMdiSubWindow>

#include "app/ImageHandover.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ExplorerListModel.h"
#include "browse/ui/ExplorerView.h"
#include "common/EventWait.h"
#include "cursor/CursorObject.h"
#include "cursor/ui/CursorDoc.h"
#include "formats/GifFixture.h"
#include "settings/AppSettings.h"
#include "ui/WinStyles.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNewStaticFromImage = 33337, kNewAnimatedFromImage = 33342;
constexpr int kFrames = 48;

// Black and seven colours far from it and from each other.
const std::vector<fmttest::GifColor> kColours = {{0, 0, 0},       {255, 0, 0},   {0, 0, 255},     {255, 255, 0},
                                                 {255, 0, 255},   {0, 255, 255}, {255, 255, 255}, {255, 128, 0}};

// An animated GIF of `frames` frames of width x height: frame k shows a centred square of colour
// 1 + k % 7 on black.
void WriteAnimation(const fs::path& file, int frames, int width, int height) {
    std::vector<fmttest::GifRecord> records;
    for (int k = 0; k < frames; ++k) {
        std::vector<uint8_t> pixels(size_t(width) * height, 0);
        for (int y = height / 4; y < height * 3 / 4; ++y)
            std::fill_n(pixels.begin() + size_t(y) * width + (width - height / 2) / 2, height / 2, uint8_t(1 + k % 7));
        records.push_back(fmttest::GifControl(0, 5, 0));
        records.push_back(fmttest::GifImage(0, 0, width, height, std::move(pixels)));
    }
    fmttest::WriteGif(file, width, height, kColours, records);
}

class ProjectFromLargePicture : public editortest::EditorTest {
protected:
    // The File Browser on the folder, its window active and the file selected in its list, which
    // has the focus.
    CExplorerView* SelectInFileBrowser(const fs::path& file) {
        g_settings.ActualDir.clear();
        g_settings.ActualPath = apptest::Q(file.parent_path());
        if (!apptest::ChooseMenuCommand(box.Frame(), 32908)) return nullptr;  // File > File Browser
        QCoreApplication::processEvents();
        auto* view = dynamic_cast<CExplorerView*>(box.Frame().ActiveChildFrame()->GetActiveView());
        if (!view) return nullptr;
        CExplorerListCtrl& list = *view->List();
        const std::string name = file.filename().string();
        if (!QTest::qWaitFor(
                [&] {
                    box.Frame().OnTimer();
                    view->IdleStep();
                    return list.FindRowByName(name) >= 0;
                },
                orvtest::kEventWaitMs))
            return nullptr;
        QApplication::setActiveWindow(&box.Frame());
        list.CurrentView()->setFocus();
        list.SelectRow(list.FindRowByName(name), true);
        box.Frame().RunUpdateOnce();
        return view;
    }
    CCursorDoc* MadeProject() {
        std::vector<CDocument*> made = box.DocsAt(kTplStaticCursor);
        for (CDocument* doc : box.DocsAt(kTplAnimatedCursor)) made.push_back(doc);
        return made.size() == 1 ? dynamic_cast<CCursorDoc*>(made.front()) : nullptr;
    }
};

}  // namespace

TEST_F(ProjectFromLargePicture, EscStopsTheReadingAndTheProjectIsMadeWhenLeftToRun) {
    const fs::path folder = box.dir / "pictures";
    fs::create_directories(folder);
    struct Case {
        const char* what;
        int command;
        std::string file;
        // The project left to run makes, and what it holds.
        std::function<void(const CCursorDoc&)> check;
    } const cases[] = {
        {"static project from a picture of 4000 x 3000", kNewStaticFromImage, "wide.png",
         [](const CCursorDoc& doc) {
             // Padded to a square, not stretched: a 4:3 picture leaves the top and bottom eighth
             // of the 32 x 32 format transparent.
             const CCursorObject* deep = nullptr;
             for (int i = 0; i < doc.GetImageCount(); ++i)
                 if (doc.GetImage(i)->m_bAlpha) deep = doc.GetImage(i);
             ASSERT_NE(deep, nullptr);
             ASSERT_EQ(deep->m_nWidth, 32);
             for (int y : {0, 31}) EXPECT_EQ(editortest::FormatPixel(*deep, 16, y)[3], 0) << y;
             EXPECT_EQ(editortest::FormatPixel(*deep, 16, 16), (std::array<uint8_t, 4>{200, 40, 20, 255}));
         }},
        {"animated project from a GIF of 48 frames of 800 x 600", kNewAnimatedFromImage, "long.gif",
         [](const CCursorDoc& doc) {
             ASSERT_TRUE(doc.IsAnimatedCursor());
             ASSERT_EQ(doc.GetImageCount(), kFrames);
             for (int k : {0, 1, kFrames - 1}) {
                 const CCursorObject& frame = *doc.GetImage(k);
                 const fmttest::GifColor c = kColours[size_t(1 + k % 7)];
                 const std::array<uint8_t, 4> centre = editortest::FormatPixel(frame, frame.m_nWidth / 2, frame.m_nHeight / 2);
                 EXPECT_NEAR(centre[0], c.r, 8) << k;
                 EXPECT_NEAR(centre[1], c.g, 8) << k;
                 EXPECT_NEAR(centre[2], c.b, 8) << k;
                 EXPECT_EQ(editortest::FormatPixel(frame, 0, 0)[3], 0) << "the black background keyed out, frame " << k;
             }
         }},
    };
    {
        QImage wide(4000, 3000, QImage::Format_RGB32);
        wide.fill(qRgb(200, 40, 20));
        ASSERT_TRUE(wide.save(apptest::Q(folder / "wide.png")));
        WriteAnimation(folder / "long.gif", kFrames, 800, 600);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CExplorerView* browser = SelectInFileBrowser(folder / c.file);
        ASSERT_NE(browser, nullptr);
        QWidget* list = browser->List()->CurrentView();
        editortest::DialogAnswers script;
        bool confirm = false;
        for (int id : {1309, 1490, 1516, 1517, 1518})
            script.answers[id] = [&](CVtDialog& dlg) { editortest::PressButton(dlg, confirm ? IDOK : IDCANCEL); };
        editortest::EscDuringLongWork user(box.Frame(), browser->List()->CurrentView()->viewport());
        // On a machine whose cores are all busy the work can end before this thread has seen its
        // progress drawn: the dialog that follows is cancelled and the command chosen again.
        for (int attempt = 0; attempt < 5 && !user.pressed; ++attempt) {
            user.Again();
            script.shown.clear();
            list->setFocus();
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), c.command));
            user.Done();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        user.Stop();
        ASSERT_TRUE(user.pressed) << "no progress drawn while the window repainted";
        EXPECT_TRUE(script.shown.empty()) << "a dialog after Esc";
        EXPECT_EQ(MadeProject(), nullptr) << "a project was made";
        EXPECT_TRUE(g_dibNewProjectSource.IsEmpty());
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join("|").toStdString();
        EXPECT_FALSE(box.Frame().Progress().IsActive());

        // Left to run: the dialog, not cancelled by the earlier Esc, and the project from the picture.
        confirm = true;
        list->setFocus();
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), c.command));
        ASSERT_TRUE(QTest::qWaitFor([&] { return MadeProject() != nullptr; }, orvtest::kEventWaitMs));
        ASSERT_EQ(script.shown.size(), 1u);
        c.check(*MadeProject());
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join("|").toStdString();
        MadeProject()->OnCloseDocument();
        browser->GetParentFrame()->close();
        QCoreApplication::processEvents();
    }
}
