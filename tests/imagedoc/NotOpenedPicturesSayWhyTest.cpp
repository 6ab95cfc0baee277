// A picture that is there but does not open says why, in the user's words: one the user may not
// read says "Permission denied", one larger than the program opens says it is too large and how
// large; neither is called missing or of a bad format.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <functional>
#include <optional>

#include "../app/AppTestSupport.h"
#include "ImageDocPillow.h"
#include "ImageWindowsFixture.h"
#include "app/DocTemplates.h"
#include "common/TestSupport.h"
#include "platform/FilesAsNobody.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kCmdFirstRecent = 33900, kLoadError = 1296;

class NotOpenedPicturesSayWhyTest : public imagedoctest::ShownImageWindows {};

}  // namespace

// Each picture is opened once and closed, then made unreadable or replaced, and chosen again
// from File > Open Recent: the message names the file and its cause, and no Load Error prompt
// comes.
TEST_F(NotOpenedPicturesSayWhyTest, TheCauseIsSaid) {
    const std::string python = orvtest::PythonWithPillow();
    struct Row {
        const char* what;
        const char* name;
        std::function<void(const QString& path)> spoil;  // after the first open
        QStringList words;                               // in the message
        bool ordinaryUser;                               // mode 000 keeps out all but root
    };
    const Row rows[] = {
        {"mode 000", "noperm.png", [](const QString& path) { ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0), 0); },
         {"Unable to read the file", "Permission denied"}, true},
        // A valid grey PNG of 20000 x 15000 pixels: 1144 Mb once decoded, over the 1024 Mb a picture may take.
        {"too large", "huge.png",
         [&](const QString& path) {
             if (python.empty()) GTEST_SKIP() << "no Python here";
             ASSERT_EQ(orvtest::RunCommand(python + " -c \"\n"
                                           "import struct, zlib\n"
                                           "w, h = 20000, 15000\n"
                                           "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + "
                                           "struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)\n"
                                           "z = zlib.compressobj(9)\n"
                                           "row = bytes(w + 1)\n"
                                           "data = b''.join(z.compress(row) for _ in range(h)) + z.flush()\n"
                                           "open('" + path.toStdString() + "', 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + "
                                           "chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 0, 0, 0, 0)) + "
                                           "chunk(b'IDAT', data) + chunk(b'IEND', b''))\n\""),
                       0);
         },
         {"is too large to open", "20000 x 15000 pixels", "1144.4 Mb", "1024 Mb"}, false},
    };
    // The folder is open to an ordinary user, as a home folder's pictures are.
    ASSERT_EQ(::chmod(box.dir.path().c_str(), 0755), 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QString path = apptest::Q(box.dir / r.name);
        QImage small(4, 4, QImage::Format_RGB32);
        small.fill(Qt::darkGreen);
        ASSERT_TRUE(small.save(path));
        CDocument* doc = box.app->OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        doc->OnCloseDocument();
        apptest::FlushDeletes();
        r.spoil(path);
        if (testing::Test::IsSkipped()) return;

        QList<int> dialogs;
        SetModalDialogHook([&](CVtDialog& dialog) {
            dialogs << dialog.GetTemplateId();
            dialog.EndDialog(IDCANCEL);
        });
        QStringList messages;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
            messages << text;
            return (style & 0x0F) == MB_YESNO ? kIdNo : kIdOk;
        });
        {
            std::optional<FilesAsNobody> nobody;
            if (r.ordinaryUser) nobody.emplace();
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdFirstRecent));  // File > Open Recent
            QCoreApplication::processEvents();
        }
        SetModalDialogHook({});
        SetMessageBoxHook({});
        EXPECT_FALSE(dialogs.contains(kLoadError)) << "no Load Error prompt";
        ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
        EXPECT_TRUE(messages[0].contains(path)) << messages[0].toStdString();
        for (const QString& word : r.words) EXPECT_TRUE(messages[0].contains(word)) << messages[0].toStdString();
        EXPECT_TRUE(box.DocsAt(kTplImage).empty());
    }
}

// An animation whose frames outgrow the memory one file may use opens with the first frames, and
// the user reads how many of how many (100 full frames of 2000 x 2000 ask 400 Mb).
TEST_F(NotOpenedPicturesSayWhyTest, AnAnimationReadInPartSaysHowManyFrames) {
    const std::string python = orvtest::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "no Python with Pillow here";
    const QString path = apptest::Q(box.dir / "many.gif");
    ASSERT_EQ(orvtest::RunCommand(python + " -c \"from PIL import Image; Image.new('P', (4, 4), 1).save('" +
                                  path.toStdString() + "')\""),
              0);
    CDocument* first = box.app->OpenDocumentFile(path);
    ASSERT_NE(first, nullptr);
    first->OnCloseDocument();
    apptest::FlushDeletes();
    ASSERT_EQ(orvtest::RunCommand(python + " -c \"\n"
                                  "from PIL import Image\n"
                                  "frames = [Image.new('P', (2000, 2000), i % 4) for i in range(100)]\n"
                                  "for f in frames: f.putpalette([0,0,0, 255,0,0, 0,255,0, 0,0,255] + [0] * 756)\n"
                                  "frames[0].save('" + path.toStdString() + "', save_all=True, append_images=frames[1:], "
                                  "optimize=False, duration=100)\n\""),
              0);
    QStringList messages;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        messages << text;
        return kIdOk;
    });
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdFirstRecent));  // File > Open Recent
    QCoreApplication::processEvents();
    SetMessageBoxHook({});
    ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
    EXPECT_TRUE(messages[0].startsWith("Only the first ")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("of the 100 frames of \"" + path + "\" were read")) << messages[0].toStdString();
    EXPECT_EQ(box.DocsAt(kTplImage).size(), 1u) << "the frames read are shown";
}
