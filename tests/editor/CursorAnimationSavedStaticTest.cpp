// An animated cursor saved with File > Save As under a static cursor's name: the file keeps one
// image of each size and depth the animation shows, the user is asked before any image is left
// out, and afterwards the window shows what the file holds.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <regex>

#include "EditorTestSupport.h"
#include "app/DocTemplates.h"
#include "common/TestSupport.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorFrames.h"
#include "platform/DocManager.h"
#include "platform/MDIChildWnd.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

using cursortest::MakeImage;

// One image of a frame: its side, depth and hot spot.
struct Img {
    int side;
    int bits;
    int hot;
};

// A frame as a cursor file holding its images in order.
std::vector<uint8_t> FrameBytes(const std::vector<Img>& images, uint32_t seed) {
    std::vector<cursortest::RawEntry> entries;
    for (const Img& i : images) {
        const auto image = MakeImage(i.side, i.side, i.bits, seed++);
        entries.push_back({cursortest::BlockBytes(*image), static_cast<uint16_t>(i.hot), static_cast<uint16_t>(i.hot),
                           static_cast<uint8_t>(i.side), static_cast<uint8_t>(i.side), 0});
    }
    return cursortest::BuildCurIco(2, entries);
}

// An animated cursor of these frames played in the order `sequence`.
std::vector<uint8_t> AniBytes(const std::vector<std::vector<Img>>& frames, const std::vector<uint32_t>& sequence) {
    std::vector<uint8_t> fram, chunks;
    for (size_t i = 0; i < frames.size(); ++i) cursortest::PutChunk(fram, "icon", FrameBytes(frames[i], 10 * i + 1));
    const auto steps = static_cast<uint32_t>(sequence.size());
    cursortest::PutChunk(chunks, "anih", cursortest::AnihData(static_cast<uint32_t>(frames.size()), steps, 6));
    cursortest::PutChunk(chunks, "seq ", cursortest::Le32s(sequence));
    cursortest::PutChunk(chunks, "LIST", cursortest::ListChunkData("fram", fram));
    return cursortest::Riff(chunks);
}

// What an independent reader lists of a cursor file: "WxH@bits hot x,y" per image.
std::vector<std::string> Listing(const QString& path) {
    std::string out;
    EXPECT_EQ(orvtest::RunCommand("icotool -l '" + path.toStdString() + "'", &out), 0);
    std::vector<std::string> images;
    const std::regex line(R"(--width=(\d+) --height=(\d+) --bit-depth=(\d+).*--hotspot-x=(\d+) --hotspot-y=(\d+))");
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
        images.push_back((*it)[1].str() + "x" + (*it)[2].str() + "@" + (*it)[3].str() + " hot " + (*it)[4].str() + "," +
                         (*it)[5].str());
    return images;
}

class AnimationSavedStaticTest : public editortest::EditorTest {
protected:
    // Every message is kept; each question is answered Yes.
    void AnswerYes() {
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t style) {
            questions << text;
            return (style & 0x0F) == MB_YESNO ? IDYES : IDOK;
        });
    }
    // File > Save As... under `target`, each question answered Yes and kept.
    bool SaveAsAnsweringYes(const QString& target) {
        questions.clear();
        AnswerYes();
        box.prompts.saveAsAnswer = target;
        if (!apptest::ClickMenuCommand(box.Frame(), 57604)) return false;
        QCoreApplication::processEvents();
        apptest::FlushDeletes();
        return true;
    }
    // The document of the active window's cursor view, or null.
    CCursorDoc* ActiveDoc() {
        CMDIChildWnd* active = box.app->DocManager().GetActiveFrame();
        auto* shown = active ? dynamic_cast<CCursorView*>(active->GetActiveView()) : nullptr;
        return shown ? shown->GetDoc() : nullptr;
    }
    QStringList questions;
};

}  // namespace

TEST_F(AnimationSavedStaticTest, EachSizeAndDepthIsKeptOnceAfterTheUserSaidYes) {
    if (!orvtest::HasProgram("icotool")) GTEST_SKIP() << "icotool is not installed";
    struct Case {
        const char* name;
        std::vector<std::vector<Img>> frames;
        std::vector<uint32_t> sequence;
        bool asked;
        std::vector<std::string> file;  // icotool's listing, in the order the window sorts
    };
    const std::vector<Img> twoSizes = {{32, 32, 0}, {48, 8, 1}};
    const Case cases[] = {
        // Three frames played 0, 1, 2, 1, 0, each with a 32 x 32 and a 48 x 48 image: one of each
        // size, from the first step; the other 8 images are left out.
        {"o_t3as.cur", {twoSizes, twoSizes, twoSizes}, {0, 1, 2, 1, 0}, true, {"32x32@32 hot 0,0", "48x48@8 hot 1,1"}},
        // 64 + 32, 64 + 32, then a frame of 32 only: the 32 x 32 images of the first frames count.
        {"sizes.cur", {{{64, 32, 5}, {32, 32, 2}}, {{64, 32, 6}, {32, 32, 3}}, {{32, 32, 4}}}, {0, 1, 2}, true,
         {"64x64@32 hot 5,5", "32x32@32 hot 2,2"}},
        // One frame of two sizes loses nothing: no question.
        {"whole.cur", {twoSizes}, {0}, false, {"32x32@32 hot 0,0", "48x48@8 hot 1,1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = WriteBytes(std::string(c.name) + ".ani", AniBytes(c.frames, c.sequence));
        CCursorView* view = Open(source);
        ASSERT_NE(view, nullptr);
        const QString target = apptest::Q(box.dir / c.name);
        ASSERT_TRUE(SaveAsAnsweringYes(target));

        ASSERT_EQ(questions.size(), c.asked ? 1 : 0) << questions.join(" | ").toStdString();
        if (c.asked) {
            EXPECT_TRUE(questions[0].contains(QString::fromLatin1(c.name))) << questions[0].toStdString();
            EXPECT_TRUE(questions[0].contains("32x32")) << questions[0].toStdString();
        }
        EXPECT_EQ(Listing(target), c.file);

        // The window is the static cursor the file holds, and nothing is left to save.
        CMDIChildWnd* active = box.app->DocManager().GetActiveFrame();
        ASSERT_NE(active, nullptr);
        auto* frame = dynamic_cast<CCursorDocMDI*>(active);
        ASSERT_NE(frame, nullptr) << "a static cursor's window";
        EXPECT_TRUE(active->windowTitle().startsWith(QString::fromLatin1(c.name) + " - Static Cursor"))
            << active->windowTitle().toStdString();
        CCursorDoc* doc = ActiveDoc();
        ASSERT_NE(doc, nullptr);
        EXPECT_FALSE(doc->IsModified());
        ASSERT_EQ(doc->GetImageCount(), static_cast<int>(c.file.size()));
        EXPECT_EQ(frame->FormatCombo()->count(), doc->GetImageCount());
        for (int i = 0; i < doc->GetImageCount(); ++i) {
            const CCursorObject& f = *doc->GetImage(i);
            EXPECT_EQ(std::to_string(f.m_nWidth) + "x" + std::to_string(f.m_nHeight) + "@" +
                          std::to_string(f.m_nBitCount) + " hot " + std::to_string(f.m_iconImage.m_wHotSpotX) + "," +
                          std::to_string(f.m_iconImage.m_wHotSpotY),
                      c.file[static_cast<size_t>(i)]);
        }
        active->close();
        apptest::FlushDeletes();
    }
}

// No to the question: nothing is written and the animation stays as it was.
TEST_F(AnimationSavedStaticTest, NoWritesNothingAndKeepsTheAnimation) {
    const std::vector<Img> twoSizes = {{32, 32, 0}, {48, 8, 1}};
    const QString source = WriteBytes("keep.ani", AniBytes({twoSizes, twoSizes}, {0, 1, 0}));
    CCursorView* view = Open(source);
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    ASSERT_EQ(doc->GetImageCount(), 3);
    const QString target = apptest::Q(box.dir / "keep.cur");
    box.prompts.saveAsAnswer = target;
    const int before = box.prompts.messages.size();
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57604));
    QCoreApplication::processEvents();
    apptest::FlushDeletes();
    ASSERT_EQ(box.prompts.messages.size(), before + 1) << "one question, answered No";
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(box.OpenCount(), 1);
    EXPECT_TRUE(doc->IsAnimatedCursor());
    EXPECT_EQ(doc->GetImageCount(), 3);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), source);
}

// Frame 3 clicked and edited, then Save As a static cursor: the question names the frame it keeps,
// the file holds frame 3 with its edit (its own hot spots), and so does the window afterwards.
TEST_F(AnimationSavedStaticTest, TheFrameShownAndEditedIsTheOneKept) {
    if (!orvtest::HasProgram("icotool")) GTEST_SKIP() << "icotool is not installed";
    const QString source =
        WriteBytes("edited.ani", AniBytes({{{32, 32, 0}, {48, 8, 1}}, {{32, 32, 2}, {48, 8, 3}}, {{32, 32, 4}, {48, 8, 5}}},
                                          {0, 1, 2}));
    CCursorView* view = Open(source);
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    ASSERT_EQ(doc->GetImageCount(), 3);
    ASSERT_TRUE(ClickFrame(view, 2, {}, 2));
    const DeviceBitmap original = doc->GetImage(2)->m_bmpImage;
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));  // Image > Invert Colors
    const DeviceBitmap edited = doc->GetImage(2)->m_bmpImage;

    const QString target = apptest::Q(box.dir / "v.cur");
    ASSERT_TRUE(SaveAsAnsweringYes(target));
    ASSERT_EQ(questions.size(), 1) << questions.join(" | ").toStdString();
    EXPECT_TRUE(questions[0].contains("\"v.cur\" will hold Frame 3: 32x32")) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains("is lost")) << "the frames left out go from the window";
    EXPECT_EQ(Listing(target), (std::vector<std::string>{"32x32@32 hot 4,4", "48x48@8 hot 5,5"}));

    CMDIChildWnd* active = box.app->DocManager().GetActiveFrame();
    ASSERT_NE(active, nullptr);
    CCursorDoc* saved = ActiveDoc();
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->GetImageCount(), 2);
    EXPECT_FALSE(saved->IsAnimatedCursor());
    // Pixel for pixel where the file keeps a colour (a transparent pixel is written black).
    const CCursorObject& kept = *saved->GetImage(0);
    int differing = 0, changedByTheEdit = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (kept.m_bmpMask.GetRaw(x, y) == 0) continue;
            differing += kept.m_bmpImage.GetRaw(x, y) != edited.GetRaw(x, y);
            changedByTheEdit += kept.m_bmpImage.GetRaw(x, y) != original.GetRaw(x, y);
        }
    EXPECT_EQ(differing, 0) << "the edit of frame 3 is in the window and the file";
    EXPECT_GT(changedByTheEdit, 500) << "frame 3 as edited, not as it was read";
    active->close();
    apptest::FlushDeletes();
}
