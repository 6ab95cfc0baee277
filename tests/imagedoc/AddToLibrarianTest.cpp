#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <unistd.h>

#include <functional>
#include <map>
#include <memory>

#include "../app/AppTestSupport.h"
#include "../app/LocalHttpServer.h"
#include "common/TestSupport.h"
#include "settings/AppGlobals.h"
#include "app/LibrarianBarBase.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "app/VantrelMDI.h"
#include "imagedoc/AddToLibrarian.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibView.h"
#include "network/HttpDownload.h"
#include "librarian/dialogs/AddImageDialogs.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "util/Texts.h"

using apptest::AppSandbox;

namespace {

constexpr int kCmdAddToLibrarian = 32770;

// One answer per dialog shown, in order: the name typed, the format chosen (-1: as proposed)
// and the button; what each dialog proposed is recorded.
struct Answer {
    int dialog;
    QString name;
    int format;
    int button;
};

class AddToLibrarianTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartWithoutNewProject());
        QDir().mkpath(g_strLibrarianRoot);
        AddedImageGlobals() = {};
        GetImageDocHooks().beep = [this] { ++beeps; };
        GetImageDocHooks().overwriteImage = [this](const QString& path, const QString&, const QString&) {
            overwriteAsked << path;
            return overwriteAnswers.isEmpty() ? IDCANCEL : overwriteAnswers.takeFirst();
        };
        AnswerDialogs();
    }
    // Each dialog shown takes the next answer.
    void AnswerDialogs() {
        SetModalDialogHook([this](CVtDialog& dlg) {
            auto* name = qobject_cast<QLineEdit*>(dlg.GetDlgItem(5487));
            auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(5332));
            proposed << QString::number(dlg.GetTemplateId()) + ":" + (name ? name->text() : QString()) +
                            (combo ? ":" + QString::number(combo->currentIndex()) : QString());
            if (answers.isEmpty()) return;
            const Answer a = answers.takeFirst();
            EXPECT_EQ(a.dialog, dlg.GetTemplateId());
            if (name) name->setText(a.name);
            if (combo && a.format >= 0) combo->setCurrentIndex(a.format);
            dlg.OnCommand(a.button, BN_CLICKED, dlg.GetDlgItem(a.button));
        });
    }
    void TearDown() override {
        SetModalDialogHook({});
        box.Stop();
        SetImageDocHooks({});
    }
    QString Root(const QString& name) const { return g_strLibrarianRoot + (g_strLibrarianRoot.endsWith('/') ? "" : "/") + name; }
    CDibDoc* OpenPng(const std::string& name) {
        QImage image(12, 8, QImage::Format_RGB32);
        image.fill(QColor(10, 200, 30));
        const QString path = apptest::Q(box.dir / name);
        if (!image.save(path)) return nullptr;
        return dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(path));
    }
    static QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    AppSandbox box;
    QList<Answer> answers;
    QStringList proposed;
    QStringList overwriteAsked;
    QList<int> overwriteAnswers;
    int beeps = 0;
};

}  // namespace

TEST(AddToLibrarianNames, BeforeLastDotAndSafeNames) {
    EXPECT_EQ(NameBeforeLastDot("my.photo"), "my");
    EXPECT_EQ(NameBeforeLastDot("plain"), "plain");
    EXPECT_EQ(NameBeforeLastDot("a.b.c"), "a.b");
    for (const char* good : {"cat", "my photo", "caf\xC3\xA9"}) EXPECT_TRUE(IsSafeLibrarianName(QString::fromUtf8(good))) << good;
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "tab\there", "line\nbreak"})
        EXPECT_FALSE(IsSafeLibrarianName(QString::fromUtf8(bad))) << bad;
}

// F3 on a local PNG proposes its name and PNG; the typed name loses its last extension and takes
// the chosen format's; the document then refers to the new file and is unmodified.
TEST_F(AddToLibrarianTest, WritesInTheChosenFormat) {
    CDibDoc* doc = OpenPng("cat.png");
    ASSERT_NE(doc, nullptr);
    AddedImageGlobals().lastFormat = 0;
    doc->SetModifiedFlag(true);
    answers = {{1207, "my.photo", 1, IDOK}};
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdAddToLibrarian));
    EXPECT_EQ(proposed, QStringList{"1207:cat:2"}) << "the file's own format is proposed";
    const QString jpg = Root("my.jpg");
    ASSERT_TRUE(QFileInfo::exists(jpg));
    EXPECT_EQ(QImage(jpg).size(), QSize(12, 8));
    EXPECT_EQ(doc->GetPathName(), jpg);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->m_bInLibrarian);
    EXPECT_EQ(AddedImageGlobals().lastName, "my.photo");
    EXPECT_EQ(AddedImageGlobals().lastFormat, 1);
    EXPECT_EQ(beeps, 0);
}

// A picture with alpha added as JPEG asks the background the conversions use and is written
// composed over it, without a beep; the window then shows the flat picture the file holds.
TEST_F(AddToLibrarianTest, PictureWithAlphaAsJpeg) {
    QImage image(16, 8, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) image.setPixel(x, y, qRgba(20, 90, 200, 255));
    const QString path = apptest::Q(box.dir / "alpha.png");
    ASSERT_TRUE(image.save(path));
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(path));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_nBitCount, 32);
    GetAppProfile().WriteProfileString("colors", "ConvertFrom32BppBackground", QString::number(0x2080F0));
    answers = {{1207, "flat", 1, IDOK}, {1263, {}, -1, IDOK}};
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdAddToLibrarian));
    EXPECT_TRUE(answers.isEmpty()) << "the background asked";
    EXPECT_EQ(beeps, 0);
    const QImage back(Root("flat.jpg"));
    ASSERT_EQ(back.size(), QSize(16, 8));
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 30;
    };
    EXPECT_TRUE(near(back.pixelColor(3, 4), QColor(20, 90, 200))) << back.pixelColor(3, 4).name().toStdString();
    EXPECT_TRUE(near(back.pixelColor(12, 4), QColor(0xF0, 0x80, 0x20))) << back.pixelColor(12, 4).name().toStdString();
    EXPECT_EQ(doc->m_nBitCount, 24);
    EXPECT_EQ(doc->m_dib.GetPixel(12, 4), 0x2080F0u);
    EXPECT_FALSE(doc->IsModified());
}

// A blank name beeps and stops; a name that is not one plain file name is refused in words and
// asked again as typed. Neither writes anything.
TEST_F(AddToLibrarianTest, RefusesBadNames) {
    CDibDoc* doc = OpenPng("dog.png");
    ASSERT_NE(doc, nullptr);
    const QStringList before = QDir(g_strLibrarianRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    answers = {{1207, QStringLiteral("   "), 2, IDOK}};
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdAddToLibrarian));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(answers.isEmpty());
    for (const char* bad : {"../escape", "sub/name", "..", "bell\x07"}) {
        SCOPED_TRACE(bad);
        answers = {{1207, QString::fromLatin1(bad), 2, IDOK}, {1207, QString(), -1, IDCANCEL}};
        beeps = 0;
        proposed.clear();
        box.prompts.messages.clear();
        EXPECT_TRUE(box.Frame().RouteCommand(kCmdAddToLibrarian));
        EXPECT_EQ(beeps, 0);
        ASSERT_EQ(box.prompts.messages.size(), 1);
        EXPECT_TRUE(box.prompts.messages[0].startsWith("This name cannot be used: it must not contain"))
            << box.prompts.messages[0].toStdString();
        ASSERT_EQ(proposed.size(), 2);
        EXPECT_EQ(proposed[1], "1207:" + QString::fromLatin1(bad) + ":2") << "asked again with the name as typed";
    }
    EXPECT_EQ(QDir(g_strLibrarianRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_FALSE(QFileInfo::exists(apptest::Q(box.dir.path()) + "/escape.png"));
    EXPECT_TRUE(doc->GetPathName().endsWith("dog.png"));
}

// An existing file: No brings the dialog back with that file's name and the last format; Yes
// replaces it only once the new file is complete, so a failed write leaves the old one.
TEST_F(AddToLibrarianTest, OverwriteAskedAndNothingDeletedFirst) {
    CDibDoc* doc = OpenPng("bird.png");
    ASSERT_NE(doc, nullptr);
    const QString existing = Root("old.png");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    answers = {{1207, "old", 2, IDOK}, {1207, "old", 2, IDOK}};
    overwriteAnswers = {IDNO, IDCANCEL};
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdAddToLibrarian));
    EXPECT_EQ(proposed, (QStringList{"1207:bird:2", "1207:old:2"}));
    EXPECT_EQ(overwriteAsked.size(), 2);
    EXPECT_EQ(Bytes(existing), "keep me");

    // A folder stands where the file would go: the write cannot replace it, nothing is lost.
    const QString blocked = Root("blocked.png");
    QDir().mkpath(blocked + "/inside");
    answers = {{1207, "blocked", 2, IDOK}};
    overwriteAnswers = {IDYES};
    overwriteAsked.clear();
    box.prompts.messages.clear();
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdAddToLibrarian));
    EXPECT_TRUE(overwriteAsked.isEmpty()) << "a folder is not offered as a file to overwrite";
    EXPECT_EQ(box.prompts.messages.join('|'), "\"" + blocked + "\" cannot be written: it is a folder, not a file.");
    EXPECT_TRUE(QFileInfo(blocked + "/inside").isDir());
    EXPECT_TRUE(doc->GetPathName().endsWith("bird.png")) << "the document keeps its path";

    answers = {{1207, "old", 2, IDOK}};
    overwriteAnswers = {IDYES};
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdAddToLibrarian));
    EXPECT_EQ(QImage(existing).size(), QSize(12, 8));
    EXPECT_EQ(doc->GetPathName(), existing);
}

// A downloaded image is copied byte for byte under the typed name with its own extension; the
// next add writes it. A copy that fails keeps the old file and says why.
TEST_F(AddToLibrarianTest, DownloadedImageIsCopied) {
    CDibDoc* doc = OpenPng("web.png");
    ASSERT_NE(doc, nullptr);
    auto* frame = dynamic_cast<CVantrelMDI*>(doc->GetFirstView()->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    frame->m_strSourceUrl = "https://example.invalid/web.png";
    const QByteArray original = Bytes(doc->GetPathName());

    answers = {{1208, " copied.name ", -1, IDOK}};
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdAddToLibrarian));
    EXPECT_EQ(proposed, QStringList{"1208:web"});
    EXPECT_EQ(Bytes(Root("copied.png")), original);
    EXPECT_TRUE(frame->m_strSourceUrl.isEmpty());
    EXPECT_EQ(doc->GetPathName(), Root("copied.png"));

    // Convert to... leaves the copy for the written way.
    frame->m_strSourceUrl = "https://example.invalid/web.png";
    proposed.clear();
    answers = {{1208, "ignored", -1, kIdConvertTo}, {1207, "converted", 0, IDOK}};
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdAddToLibrarian));
    EXPECT_EQ(proposed, (QStringList{"1208:copied", "1207:copied:2"}));
    EXPECT_TRUE(QFileInfo::exists(Root("converted.bmp")));
    EXPECT_FALSE(frame->m_strSourceUrl.isEmpty()) << "writing keeps the source address";

    // The document's file is gone: the copy fails, the old file in the librarian stays.
    const QString keep = Root("keep.bmp");
    QFile(keep).open(QIODevice::WriteOnly);
    QFile::remove(doc->GetPathName());
    answers = {{1208, "keep", -1, IDOK}};
    overwriteAnswers = {IDYES};
    beeps = 0;
    box.prompts.messages.clear();
    const QString gone = doc->GetPathName();
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdAddToLibrarian));
    EXPECT_EQ(beeps, 1) << "before the question";
    EXPECT_EQ(box.prompts.messages.join('|'), "Unable to add the image to the librarian: its file \"" + gone +
                                                  "\" could not be read. No such file or directory.");
    EXPECT_TRUE(QFileInfo::exists(keep));
}

// A picture downloaded with File > Download keeps no path of its own (Save asks where): F3
// proposes the downloaded file's name, and OK copies that file, byte for byte, under the name
// typed with the file's own extension.
TEST_F(AddToLibrarianTest, F3OfADownloadedPictureCopiesTheDownloadedFile) {
    const QString served = apptest::Q(box.dir / "served");
    QDir().mkpath(served);
    // A GIF as another program writes it (a PNG when ImageMagick is missing).
    const QString ext = orvtest::HasProgram("convert") ? "gif" : "png";
    const QString file = served + "/g." + ext;
    if (ext == "gif") {
        ASSERT_EQ(orvtest::RunCommand("convert -size 9x7 xc:'#FA0A0A' '" + file.toStdString() + "'"), 0);
    } else {
        QImage picture(9, 7, QImage::Format_RGB32);
        picture.fill(qRgb(250, 10, 10));
        ASSERT_TRUE(picture.save(file));
    }
    const QByteArray original = Bytes(file);
    ASSERT_FALSE(original.isEmpty());
    CLocalHttpServer server;
    ASSERT_NE(server.ServeFolder(served), 0);
    box.prompts.download = [](const QString& url, const QString& file) {
        return HttpDownloadToFile(url, file) == kDownloadOk;
    };
    // Ctrl+D with the address typed into its dialog.
    SetModalDialogHook([&](CVtDialog& dlg) {
        ASSERT_EQ(dlg.GetTemplateId(), 1520);
        dlg.SetDlgItemText(5000, server.Url(("/g." + ext).toLatin1().constData()));
        dlg.OnCommand(IDOK, BN_CLICKED, dlg.GetDlgItem(IDOK));
    });
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    box.Frame().activateWindow();
    QCoreApplication::processEvents();
    QTest::keyClick(&box.Frame(), Qt::Key_D, Qt::ControlModifier);
    QCoreApplication::processEvents();
    AnswerDialogs();
    auto* frame = box.Frame().ActiveChildFrame();
    auto* view = frame ? dynamic_cast<CDibView*>(frame->GetActiveView()) : nullptr;
    ASSERT_NE(view, nullptr) << "the picture opened";
    CDibDoc* doc = dynamic_cast<CDibDoc*>(view->GetDocument());
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->GetPathName().isEmpty()) << "a download keeps no path";

    answers = {{1208, "", -1, IDCANCEL}};
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F3);
    QCoreApplication::processEvents();
    EXPECT_EQ(proposed, QStringList{"1208:g"}) << "the downloaded file's name";

    proposed.clear();
    answers = {{1208, "green", -1, IDOK}};
    beeps = 0;
    QTest::keyClick(view, Qt::Key_F3);
    QCoreApplication::processEvents();
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(Bytes(Root("green." + ext)), original) << "copied as it came";
    EXPECT_EQ(doc->GetPathName(), Root("green." + ext));
}

// F3 in the image window runs the command and proposes the file's name and format; with Shift
// held the name comes without the path and the format is the one chosen last.
TEST_F(AddToLibrarianTest, F3AndShift) {
    CDibDoc* doc = OpenPng("key.png");
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CDibView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    AddedImageGlobals().lastFormat = 3;
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    box.Frame().activateWindow();
    QCoreApplication::processEvents();
    view->setFocus();
    answers = {{1207, "", -1, IDCANCEL}};
    QTest::keyClick(view, Qt::Key_F3);
    QCoreApplication::processEvents();
    EXPECT_EQ(proposed, QStringList{"1207:key:2"}) << "the file's own format";
    proposed.clear();
    // Shift held while the command runs (a menu click with Shift down).
    answers = {{1207, "", -1, IDCANCEL}};
    AddedImageGlobals().lastFormat = 3;
    AddImageToLibrarian(*doc, dynamic_cast<CVantrelMDI*>(view->GetParentFrame()), true, view);
    EXPECT_EQ(proposed, QStringList{"1207:key:3"}) << "with Shift the format chosen last";
}

// A new picture added with F3 is a file from then on: the size pane of its window shows what
// was written, not the size of an unsaved picture nor nothing.
TEST_F(AddToLibrarianTest, TheSizePaneShowsTheFileF3Wrote) {
    QImage picture(110, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 32896)) << "Edit > Paste as a New Image";
    auto* view = dynamic_cast<CDibView*>(box.Frame().ActiveChildFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    QApplication::setActiveWindow(&box.Frame());
    view->setFocus();
    answers = {{1207, "pasted", 0, IDOK}};
    QTest::keyClick(view, Qt::Key_F3);
    const QString written = Root("pasted.bmp");
    ASSERT_TRUE(QFileInfo::exists(written));
    ASSERT_GT(QFileInfo(written).size(), 10000);
    for (int tick = 0; tick < 10; ++tick) box.Frame().OnTimer();
    EXPECT_EQ(box.Frame().StatusPaneText(2),
              ' ' + orv::ToQString(FormatFileSizeShort(static_cast<uint64_t>(QFileInfo(written).size()))));
}

namespace {
// A librarian bar that only remembers what it was asked to reload.
class ReloadRecorder : public CLibrarianBarBase {
public:
    using CLibrarianBarBase::CLibrarianBarBase;
    QString CurrentFolder() const override { return g_strLibrarianRoot; }
    void ReloadIfShowing(const QString& path) override { reloaded << path; }
    static inline QStringList reloaded;
};
}  // namespace

// Every file an image document writes, by Save or by Add to the Librarian, is handed to the
// librarian bar to reload when it shows it.
TEST(AddToLibrarianReload, SavesReachTheLibrarianBar) {
    RegisterLibrarianBar([](QWidget* parent) { return new ReloadRecorder(parent); });
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    QDir().mkpath(g_strLibrarianRoot);
    ReloadRecorder::reloaded.clear();
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = apptest::Q(box.dir / "blue.bmp");
    ASSERT_TRUE(image.save(path));
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(path));
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(true);
    EXPECT_TRUE(box.Frame().RouteCommand(57603));
    EXPECT_EQ(ReloadRecorder::reloaded, QStringList{path});
    SetModalDialogHook([](CVtDialog& dlg) {
        if (auto* name = qobject_cast<QLineEdit*>(dlg.GetDlgItem(5487))) name->setText("kept");
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdAddToLibrarian));
    SetModalDialogHook({});
    ASSERT_EQ(ReloadRecorder::reloaded.size(), 2);
    EXPECT_TRUE(ReloadRecorder::reloaded[1].endsWith("/kept.bmp"));
    box.Stop();
    RegisterLibrarianBar({});
    SetImageDocHooks({});
}

// F3 on a picture whose file the librarian's folder cannot take: the words name the file, the
// folder and the reason, and the window still stands for its own file.
TEST_F(AddToLibrarianTest, F3ThatCannotWriteSaysWhy) {
    CDibDoc* doc = OpenPng("cat.png");
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CDibView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    const QString own = doc->GetPathName();
    QString folder = g_strLibrarianRoot;
    while (folder.endsWith('/')) folder.chop(1);
    const QString noChange = ::geteuid() == 0 ? "Read-only file system" : "Permission denied";
    std::unique_ptr<orvtest::ReadOnlyFolder> locked;
    const struct Case {
        const char* failure;
        std::function<void()> make;
        QString name;
        QString cause;  // empty: the words are those of a refused target
    } cases[] = {
        {"a folder that takes no change",
         [&] {
             locked = std::make_unique<orvtest::ReadOnlyFolder>(orv::QStringToPath(folder));
             ASSERT_TRUE(locked->ok());
         },
         "locked", noChange},
        {"a folder in the file's place",
         [&] {
             ASSERT_TRUE(QDir().mkpath(Root("taken.png")));
             overwriteAnswers = {IDYES};
         },
         "taken", {}},
    };
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    box.Frame().activateWindow();
    QCoreApplication::processEvents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        c.make();
        box.prompts.messages.clear();
        answers = {{1207, c.name, 2, IDOK}};
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F3);
        QCoreApplication::processEvents();
        ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join('|').toStdString();
        EXPECT_EQ(box.prompts.messages.front(),
                  c.cause.isEmpty()
                      ? QStringLiteral("\"%1\" cannot be written: it is a folder, not a file.").arg(Root(c.name + ".png"))
                      : QStringLiteral("Unable to add the image to the librarian: \"%1.png\" could not be written into the folder \"%2\". %3.")
                            .arg(c.name, folder, c.cause));
        EXPECT_EQ(doc->GetPathName(), own);
        EXPECT_FALSE(QFileInfo(Root(c.name + ".png")).isFile());
        locked.reset();
    }
}
