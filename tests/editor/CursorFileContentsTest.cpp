// Cursor files opened from the command line and saved with Ctrl+S keep what they hold: every
// image of every frame, and the kind of cursor the bytes hold whatever the name says. A small
// file naming many steps opens with its progress shown, and Esc stops it.

#include <gtest/gtest.h>

#include <cstring>

#include <QApplication>
#include <QFile>
#include <QTest>

#include "EditorTestSupport.h"
#include "LongWorkSupport.h"
#include "common/TestSupport.h"
#include "cursor/CursorFileIo.h"
#include "cursor/ui/CursorDoc.h"
#include "platform/CommandIds.h"
#include "settings/AppGlobals.h"
#include "util/Texts.h"

namespace {

class CursorFileContentsTest : public editortest::EditorTest {
protected:
    // Starts the program again with the file on its command line; its cursor document or null.
    CCursorDoc* StartWith(const QString& path, int position) {
        box.Stop();
        if (!box.Start({path})) return nullptr;
        box.Frame().resize(1000, 800);
        box.Frame().show();
        QCoreApplication::processEvents();
        const std::vector<CDocument*> docs = box.DocsAt(position);
        return docs.size() == 1 ? dynamic_cast<CCursorDoc*>(docs.front()) : nullptr;
    }
    void PressCtrlS() {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    std::vector<uint8_t> Read(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    // The widths of the images of one frame, as icotool lists them (our reader without it).
    std::vector<int> FrameWidths(const std::vector<uint8_t>& chunk) {
        std::vector<int> widths;
        if (orvtest::HasProgram("icotool")) {
            const std::filesystem::path file = box.dir / "frame.cur";
            WriteBytes("frame.cur", chunk);
            std::string listing;
            EXPECT_EQ(orvtest::RunCommand("icotool -l '" + file.string() + "'", &listing), 0);
            for (size_t at = listing.find("--width="); at != std::string::npos; at = listing.find("--width=", at + 1))
                widths.push_back(std::stoi(listing.substr(at + 8)));
            return widths;
        }
        IconImageList images;
        if (ReadCurIcoFromMemory(chunk.data(), chunk.size(), images))
            for (const auto& image : images) widths.push_back(image->m_nWidth);
        return widths;
    }
};

// An animated cursor of one frame (4 x 4, 32 bits unless said) shown by `steps` steps, its
// sequence all zeros.
std::vector<uint8_t> ManyStepsAni(uint32_t steps, int side = 4, int bits = 32) {
    using namespace cursortest;
    std::vector<uint8_t> fram, chunks;
    PutChunk(fram, "icon", IconChunkData(*MakeImage(side, side, bits, 3)));
    PutChunk(chunks, "anih", AnihData(1, steps, 6));
    PutChunk(chunks, "seq ", std::vector<uint8_t>(4 * size_t{steps}, 0));
    PutChunk(chunks, "LIST", ListChunkData("fram", fram));
    return Riff(chunks);
}

}  // namespace

// File > Open of a file of a few hundred KB naming 30,000 steps: the steps are built beside the
// window with the status bar's progress, Esc there leaves no window, no message and no recent
// entry; opened again and left to run, the file gives every step.
TEST_F(CursorFileContentsTest, ManyStepsOpenWithProgressAndEscStopsThem) {
    constexpr uint32_t kSteps = 30000;
    const QString path = WriteBytes("steps.ani", ManyStepsAni(kSteps));
    struct OpenPrompts : apptest::ScriptedPrompts {
        QStringList answer;
        QStringList OpenDocuments(const QString&, const QString&, const QString&, int&) override { return answer; }
    } prompts;
    prompts.answer = {path};
    SetPrompts(&prompts);
    struct PromptsBack {
        apptest::ScriptedPrompts& own;
        ~PromptsBack() { SetPrompts(&own); }
    } back{box.prompts};
    QApplication::setActiveWindow(&box.Frame());
    {
        editortest::EscDuringLongWork user(box.Frame(), &box.Frame());
        // On a machine whose cores are all busy the open can end before this thread has seen its
        // progress drawn: that window is closed and the file opened again.
        for (int attempt = 0; attempt < 5 && !user.pressed; ++attempt) {
            user.Again();
            ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), ID_FILE_OPEN));
            user.Done();
            QCoreApplication::processEvents();
            if (!user.pressed) box.app->DocManager().CloseAllDocuments();
            apptest::FlushDeletes();
        }
        user.Stop();
        ASSERT_TRUE(user.pressed) << "no progress drawn while the window repainted";
    }
    QCoreApplication::processEvents();
    apptest::FlushDeletes();
    EXPECT_TRUE(box.DocsAt(kTplAnimatedCursor).empty()) << "a window of the stopped open";
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(" | ").toStdString();
    EXPECT_FALSE(g_astrRecentlyUsed.contains(path));
    EXPECT_FALSE(box.Frame().Progress().IsActive());

    // The program answers: Ctrl+O opens the file again, and left to run it holds every step.
    QTest::keyClick(&box.Frame(), Qt::Key_O, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const std::vector<CDocument*> docs = box.DocsAt(kTplAnimatedCursor);
    ASSERT_EQ(docs.size(), 1u) << prompts.messages.join(" | ").toStdString();
    auto* doc = dynamic_cast<CCursorDoc*>(docs.front());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetImageCount(), static_cast<int>(kSteps));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(g_astrRecentlyUsed.contains(path));
}

// A file of 200,000 steps of one 32 x 32 32-bit frame asks for more image memory than a cursor
// may take: opened from the command line it is refused in words that give the size and the
// limit, not as a damaged file, and no window opens.
TEST_F(CursorFileContentsTest, AnAnimationTooLargeToOpenSaysItsSize) {
    constexpr uint32_t kSteps = 200000;
    const QString path = WriteBytes("long.ani", ManyStepsAni(kSteps, 32, 32));
    const uint64_t stepBytes = cursortest::MakeImage(32, 32, 32, 3)->m_dwResourceSize;
    EXPECT_EQ(StartWith(path, kTplAnimatedCursor), nullptr);
    EXPECT_TRUE(box.DocsAt(kTplAnimatedCursor).empty());
    const QString told = QStringLiteral("\"%1\" is too large to open: its images take %2 of memory or more. A cursor may "
                                        "take at most %3.")
                             .arg(path, QString::fromStdString(FormatFileSizeShort(kSteps * stepBytes)),
                                  QString::fromStdString(FormatFileSizeShort(orv::kMaxDecodedCursorBytes)));
    EXPECT_EQ(box.prompts.messages, QStringList{told});
}

// An animated cursor whose frames hold a 32 x 32 and a 48 x 48 image, saved without an edit:
// every frame keeps both, the 48 x 48 ones byte for byte.
TEST_F(CursorFileContentsTest, CtrlSKeepsEveryImageOfEachFrame) {
    const QString path = WriteBytes("busy.ani", cursortest::TwoSizeAni(3));
    CCursorDoc* doc = StartWith(path, kTplAnimatedCursor);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetImageCount(), 3);
    QFile::resize(path, 0);
    box.AnswerYesToChangedFiles();
    PressCtrlS();
    const std::vector<std::vector<uint8_t>> chunks = cursortest::IconChunks(Read(path));
    ASSERT_EQ(chunks.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(FrameWidths(chunks[i]), (std::vector<int>{32, 48})) << "frame " << i;
        const std::vector<uint8_t> original = cursortest::TwoSizeFrame(static_cast<int>(i));
        EXPECT_EQ(chunks[i], original) << "frame " << i << " as it was read";
    }
}

// Themes ship animated cursors named .cur: such a file opens as an animated cursor and Ctrl+S
// keeps it one under its name; a plain cursor named .ani likewise stays a plain cursor.
TEST_F(CursorFileContentsTest, TheBytesChooseTheKindNotTheName) {
    const QString animated = WriteBytes("wait.cur", cursortest::TwoSizeAni(3));
    CCursorDoc* doc = StartWith(animated, kTplAnimatedCursor);
    ASSERT_NE(doc, nullptr) << box.prompts.messages.join(" | ").toStdString();
    EXPECT_TRUE(doc->IsAnimatedCursor());
    EXPECT_EQ(doc->GetImageCount(), 3);
    PressCtrlS();
    std::vector<uint8_t> bytes = Read(animated);
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "ACON");
    EXPECT_EQ(cursortest::IconChunks(bytes).size(), 3u);

    const QString plain = box.CursorFile("arrow.cur");
    QFile::rename(plain, apptest::Q(box.dir / "arrow.ani"));
    doc = StartWith(apptest::Q(box.dir / "arrow.ani"), kTplStaticCursor);
    ASSERT_NE(doc, nullptr) << box.prompts.messages.join(" | ").toStdString();
    EXPECT_FALSE(doc->IsAnimatedCursor());
    const int formats = doc->GetImageCount();
    PressCtrlS();
    IconImageList images;
    bytes = Read(apptest::Q(box.dir / "arrow.ani"));
    ASSERT_TRUE(ReadCurIcoFromMemory(bytes.data(), bytes.size(), images));
    EXPECT_EQ(static_cast<int>(images.size()), formats);
}

// Formats of 16 and 2 colours on tables of their own (not the VGA colours, not black and white)
// are written on those tables, the colours the editor shows: saved unchanged with Ctrl+S the file
// is the same byte for byte, and icotool still reads red and blue from the 2-colour image.
TEST_F(CursorFileContentsTest, CtrlSKeepsTheTablesOfFewColours) {
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(32, 32, 4, 6));
    images.push_back(cursortest::MakeImage(32, 32, 1, 5));
    uint8_t* sixteen = images[0]->m_hResource.Data() + kDibInfoHeaderSize;
    sixteen[4 * 3 + 1] = 77;  // an entry the VGA colours lack
    uint8_t* two = images[1]->m_hResource.Data() + kDibInfoHeaderSize;
    const uint8_t red[4] = {0, 0, 200, 0}, blue[4] = {200, 0, 0, 0};  // blue, green, red, 0
    std::memcpy(two, red, 4);
    std::memcpy(two + 4, blue, 4);
    const QString path = WriteCur("tinted.cur", images);
    const std::vector<uint8_t> original = Read(path);
    CCursorDoc* doc = StartWith(path, kTplStaticCursor);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetImageCount(), 2);
    QFile::resize(path, 0);
    box.AnswerYesToChangedFiles();
    PressCtrlS();
    EXPECT_EQ(Read(path), original);

    if (!orvtest::HasProgram("icotool") || !orvtest::HasProgram("convert")) return;
    const std::string png = (box.dir / "two.png").string();
    std::string out;
    ASSERT_EQ(orvtest::RunCommand("icotool -x --index=2 -o '" + png + "' '" + orv::ToStdString(path) + "' 2>&1", &out), 0)
        << out;
    ASSERT_EQ(orvtest::RunCommand("convert '" + png + "' -alpha off -unique-colors -depth 8 txt:- 2>&1", &out), 0);
    EXPECT_NE(out.find("#C80000"), std::string::npos) << out;
    EXPECT_NE(out.find("#0000C8"), std::string::npos) << out;
}

