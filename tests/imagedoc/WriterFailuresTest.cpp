// Every writer of the program meets a disk that refuses it: a full volume, a folder the user may
// not write to, a folder in the place of the file. Each save is made as the user makes it (the
// menus, F3, the real save dialog with the name typed, the overwrite question answered Yes), its
// writing beside the window. The user reads one message with the cause, the old file is as it was
// and no working file is left; nothing of the toolkit is touched off the window's thread (the test
// program ends at once if it is).

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <optional>
#include <random>

#include "../app/AppTestSupport.h"
#include "common/SmallDisk.h"
#include "common/TestSupport.h"
#include "app/LibrarianBarBase.h"
#include "app/MainFrame.h"
#include "imagedoc/DibDoc.h"
#include "platform/FilesAsNobody.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace fs = std::filesystem;

namespace {

enum class Failure { fullVolume, readOnlyFolder, folderInPlace };

const char* FailureName(Failure f) {
    switch (f) {
        case Failure::fullVolume: return "full volume";
        case Failure::readOnlyFolder: return "read-only folder";
        default: return "folder in the file's place";
    }
}

// How the user writes the file: Save As of a picture or a cursor, Save as Filmstrip of an
// animation, F3 (Add to the Librarian).
enum class Way { saveAs, filmstrip, librarian };

constexpr int kCmdSaveAs = 57604, kCmdSaveAsFilmstrip = 33389;
// The overwrite questions and the F3 dialog; the others (the GIF and JPEG 2000 options) take OK.
constexpr int kTplOverwriteImage = 1220, kTplOverwriteCursor = 1219, kTplAddToLibrarian = 1207;

// The cursor save dialog is the program's own; its overwrite question and messages too.
struct RealCursorQuestions : apptest::RealCursorSaveDialog {
    QStringList* told = nullptr;
    int OverwriteCursor(const QString& path, const QString& size, const QString& date) override {
        return CAppPrompts::OverwriteCursor(path, size, date);
    }
    int Message(const QString& text, uint32_t) override {
        if (told) *told << text;
        return kIdOk;
    }
};

// A picture of noise, so that no writer makes it small.
QImage Noise(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, random() | 0xFF000000u);
    return picture;
}

}  // namespace

TEST(WriterFailures, EachSaysWhyAndLeavesTheOldFile) {
    const passwd* pw = ::getpwnam("nobody");
    ASSERT_NE(pw, nullptr);
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    ImageGlobals() = {};
    RealCursorQuestions cursorQuestions;
    cursorQuestions.told = &box.prompts.messages;
    SetPrompts(&cursorQuestions);
    ASSERT_EQ(::chmod(box.dir.path().c_str(), 0755), 0);
    CMainFrame& frame = box.Frame();
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));

    const fs::path picture = box.dir / "pic.png";
    ASSERT_TRUE(Noise(160, 120).save(apptest::Q(picture)));
    const fs::path animation = box.dir / "anim.gif";
    const std::string python = orvtest::PythonWithPillow();
    if (!python.empty()) {
        orvtest::WriteText(box.dir / "gif.py", "import os\nfrom PIL import Image\nf = [Image.frombytes('RGB', (96, 96), "
                                               "os.urandom(96 * 96 * 3)) for i in range(3)]\nf[0].save('" +
                                                   animation.string() + "', save_all=True, append_images=f[1:])\n");
        ASSERT_EQ(orvtest::RunCommand(python + " '" + (box.dir / "gif.py").string() + "'"), 0);
    }

    const QString saving = QStringLiteral("Error while saving the image. Please check destination drive and try again.\n\n");
    const QString cursorSaving = QStringLiteral("Unable to save the document \"%1\".\n\n");
    const QString jpegCreating = QStringLiteral(
        "Error while creating the JPEG image file. Check that the destination drive is not write-protected.\n%1\n\n");
    const QString notAdded = QStringLiteral("Unable to add the image to the librarian: \"out.jpg\" could not be written into the folder \"%2\". ");
    const QString full = QStringLiteral("No space left on device."), denied = QStringLiteral("Permission denied.");
    // A folder at the name is refused before anything is written.
    const QString folderRefused = QStringLiteral("\"%1\" cannot be written: it is a folder, not a file.");
    struct Case {
        const char* writer;
        Way way;
        const char* source;  // the document written (a cursor file is made by the sandbox)
        const char* file;    // the file it is written to, in the failing folder
        Failure failure;
        QString words;       // %1: the file's path, %2: its folder
    };
    const Case cases[] = {
        {"BMP", Way::saveAs, "pic.png", "out.bmp", Failure::fullVolume, saving + full},
        {"BMP", Way::saveAs, "pic.png", "out.bmp", Failure::readOnlyFolder, saving + denied},
        {"BMP", Way::saveAs, "pic.png", "out.bmp", Failure::folderInPlace, folderRefused},
        {"PNG", Way::saveAs, "pic.png", "out.png", Failure::fullVolume, saving + full},
        {"PNG", Way::saveAs, "pic.png", "out.png", Failure::readOnlyFolder, saving + denied},
        {"PNG", Way::saveAs, "pic.png", "out.png", Failure::folderInPlace, folderRefused},
        {"JPEG", Way::saveAs, "pic.png", "out.jpg", Failure::fullVolume, saving + full},
        {"JPEG", Way::saveAs, "pic.png", "out.jpg", Failure::readOnlyFolder, jpegCreating + denied},
        {"JPEG", Way::saveAs, "pic.png", "out.jpg", Failure::folderInPlace, folderRefused},
        {"GIF", Way::saveAs, "pic.png", "out.gif", Failure::fullVolume, saving + full},
        {"GIF", Way::saveAs, "pic.png", "out.gif", Failure::readOnlyFolder, saving + denied},
        {"GIF", Way::saveAs, "pic.png", "out.gif", Failure::folderInPlace, folderRefused},
        {"JPEG 2000", Way::saveAs, "pic.png", "out.jp2", Failure::fullVolume, saving + full},
        {"JPEG 2000", Way::saveAs, "pic.png", "out.jp2", Failure::readOnlyFolder, saving + denied},
        {"JPEG 2000", Way::saveAs, "pic.png", "out.jp2", Failure::folderInPlace, folderRefused},
        {"PSD", Way::saveAs, "pic.png", "out.psd", Failure::fullVolume, saving + full},
        {"PSD", Way::saveAs, "pic.png", "out.psd", Failure::readOnlyFolder, saving + denied},
        {"PSD", Way::saveAs, "pic.png", "out.psd", Failure::folderInPlace, folderRefused},
        {"static cursor", Way::saveAs, "arrow.cur", "out.cur", Failure::fullVolume, cursorSaving + full},
        {"static cursor", Way::saveAs, "arrow.cur", "out.cur", Failure::readOnlyFolder, cursorSaving + denied},
        {"static cursor", Way::saveAs, "arrow.cur", "out.cur", Failure::folderInPlace, folderRefused},
        {"animated cursor", Way::saveAs, "busy.ani", "out.ani", Failure::fullVolume, cursorSaving + full},
        {"animated cursor", Way::saveAs, "busy.ani", "out.ani", Failure::readOnlyFolder, cursorSaving + denied},
        {"animated cursor", Way::saveAs, "busy.ani", "out.ani", Failure::folderInPlace, folderRefused},
        {"Add to the Librarian", Way::librarian, "pic.png", "out.jpg", Failure::fullVolume, notAdded + full},
        {"Add to the Librarian", Way::librarian, "pic.png", "out.jpg", Failure::readOnlyFolder, jpegCreating + denied},
        {"Add to the Librarian", Way::librarian, "pic.png", "out.jpg", Failure::folderInPlace, folderRefused},
        {"Save as Filmstrip", Way::filmstrip, "anim.gif", "out.png", Failure::fullVolume, saving + full},
        {"Save as Filmstrip", Way::filmstrip, "anim.gif", "out.png", Failure::readOnlyFolder, saving + denied},
        {"Save as Filmstrip", Way::filmstrip, "anim.gif", "out.png", Failure::folderInPlace, folderRefused},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.writer) + ", " + FailureName(c.failure));
        if (c.way == Way::filmstrip && python.empty()) continue;
        const fs::path folder = box.dir / ("case" + std::to_string(++number));
        const fs::path target = folder / c.file;
        std::optional<testdisk::SmallDisk> disk;
        if (c.failure == Failure::fullVolume) {
            disk.emplace(folder, 512);
            if (!disk->mounted) GTEST_SKIP() << "no small disk can be mounted here";
        } else {
            fs::create_directories(folder);
        }
        // A file the user may not write is refused by the save dialog: the folder takes no new one.
        if (c.failure != Failure::readOnlyFolder) orvtest::WriteText(target, "the old file");
        if (c.failure == Failure::fullVolume) ASSERT_TRUE(testdisk::FillTheDisk(folder));
        const testdisk::Stamp before = testdisk::StampOf(apptest::Q(target));
        const QStringList entries = QDir(apptest::Q(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        const fs::path source = c.way == Way::filmstrip ? animation : box.dir / c.source;
        CDocument* doc = box.app->OpenDocumentFile(fs::exists(source) ? apptest::Q(source) : box.CursorFile(c.source));
        ASSERT_NE(doc, nullptr);
        doc->GetFirstView()->setFocus();
        // The folder chosen in the librarian, where F3 writes.
        if (c.way == Way::librarian) frame.LibrarianBar()->GoToFolder(apptest::Q(folder));
        if (c.failure == Failure::readOnlyFolder) ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);

        // The dialogs as the user answers them; the folder takes the file's place while the user
        // is asked whether to write over it.
        SetModalDialogHook([&](CVtDialog& dialog) {
            const int id = dialog.GetTemplateId();
            if (id == kTplOverwriteImage || id == kTplOverwriteCursor) {
                if (c.failure == Failure::folderInPlace) {
                    fs::remove(target);
                    fs::create_directory(target);
                }
                QTest::mouseClick(dialog.GetDlgItem(IDYES), Qt::LeftButton);
                return;
            }
            if (id == kTplAddToLibrarian) {
                auto* name = qobject_cast<QLineEdit*>(dialog.GetDlgItem(5487));
                auto* format = qobject_cast<QComboBox*>(dialog.GetDlgItem(5332));
                ASSERT_TRUE(name && format);
                name->selectAll();
                QTest::keyClicks(name, fs::path(c.file).stem().c_str());
                format->setCurrentIndex(1);  // JPEG
            }
            if (QWidget* ok = dialog.GetDlgItem(IDOK)) QTest::mouseClick(ok, Qt::LeftButton);
        });
        box.prompts.messages.clear();
        if (c.way != Way::librarian) apptest::AnswerSaveDialog(apptest::Q(target));
        {
            std::optional<FilesAsNobody> nobody;
            if (c.failure == Failure::readOnlyFolder) nobody.emplace();
            QWidget* focus = QApplication::focusWidget();
            if (c.way == Way::librarian) QTest::keyClick(focus ? focus : doc->GetFirstView(), Qt::Key_F3);
            else ASSERT_TRUE(apptest::ClickMenuCommand(frame, c.way == Way::filmstrip ? kCmdSaveAsFilmstrip : kCmdSaveAs));
        }
        SetModalDialogHook({});
        ::chmod(folder.c_str(), 0755);

        const QString words = QString(c.words).replace("%1", apptest::Q(target)).replace("%2", apptest::Q(folder));
        EXPECT_EQ(box.prompts.messages, QStringList{words});
        if (c.failure == Failure::folderInPlace) {
            EXPECT_TRUE(fs::is_directory(target));
            EXPECT_TRUE(fs::is_empty(target));
        } else if (c.failure == Failure::fullVolume) {
            EXPECT_TRUE(testdisk::StampOf(apptest::Q(target)) == before) << "the old file is as it was";
        }
        EXPECT_EQ(QDir(apptest::Q(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), entries)
            << "no working file is left";
        EXPECT_NE(doc->GetPathName(), apptest::Q(target));
        doc->SetModifiedFlag(false);
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
    }
    SetPrompts(&box.prompts);
}
