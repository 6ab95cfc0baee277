// The image window's writes whose options window comes after the name was checked: F3 (Add to the
// Librarian) as JPEG 2000, and Save As Filmstrip of an animated GIF to JPEG 2000. Another program
// works at that name while the Optimizer is open; what it did is asked about again or refused in
// words, and nothing is written over unasked.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>

#include <functional>
#include <string>

#include "../app/AppTestSupport.h"
#include "common/TestSupport.h"
#include "settings/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "imagedoc/AddToLibrarian.h"
#include "imagedoc/DibDoc.h"
#include "platform/QtConvert.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using apptest::AppSandbox;

namespace {

constexpr int kCmdAddToLibrarian = 32770, kCmdSaveAsFilmstrip = 33389;
constexpr int kAddNewImage = 1207, kJp2Optimizer = 1495;

class OverwriteRecheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartWithoutNewProject());
        QDir().mkpath(g_strLibrarianRoot);
        AddedImageGlobals() = {};
        GetImageDocHooks().beep = [] {};
        GetImageDocHooks().overwriteImage = [this](const QString& path, const QString&, const QString&) {
            overwriteAsked << path;
            return overwriteAnswers.isEmpty() ? IDCANCEL : overwriteAnswers.takeFirst();
        };
        GetImageDocHooks().saveAsDialog = [this](QString& path, int& row, const QString&, const QString&) {
            ++saveDialogs;
            path = target;
            row = 4;
            return true;
        };
        SetModalDialogHook([this](CVtDialog& dlg) {
            const int id = dlg.GetTemplateId();
            shown << id;
            if (id == kAddNewImage) TypeName(dlg);
            // Another program at work while the Optimizer is open.
            if (id == kJp2Optimizer && meanwhile) meanwhile();
            dlg.OnCommand(IDOK, BN_CLICKED, dlg.GetDlgItem(IDOK));
        });
    }
    void TearDown() override {
        SetModalDialogHook({});
        box.Stop();
        SetImageDocHooks({});
    }
    // The name typed and JPEG 2000 chosen in "Add a New Image to the Librarian".
    void TypeName(CVtDialog& dlg) const {
        if (auto* name = qobject_cast<QLineEdit*>(dlg.GetDlgItem(5487))) name->setText(nameTyped);
        if (auto* format = qobject_cast<QComboBox*>(dlg.GetDlgItem(5332))) format->setCurrentIndex(4);
    }
    void Write(const QByteArray& text) const {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QByteArray Read() const {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool IsJp2() const { return Read().startsWith(QByteArray("\0\0\0\x0CjP  ", 8)); }

    // Runs `command` once for each thing another program may do meanwhile.
    void RunTable(int command) {
        const struct Case {
            const char* meanwhile;
            const char* before;  // the file there when the name is chosen (and agreed to), null for none
            std::function<void()> act;
            QList<int> answers;  // to each overwrite question, in turn
            int asked;
            bool written;
            QByteArray left;  // what the name holds when nothing was written
        } cases[] = {
            {"a file appears, Cancel", nullptr, [&] { Write("other program"); }, {IDCANCEL}, 1, false, "other program"},
            {"a file appears, Yes", nullptr, [&] { Write("other program"); }, {IDYES}, 1, true, {}},
            {"the file agreed to changes, Cancel", "old", [&] { Write("changed meanwhile"); }, {IDYES, IDCANCEL}, 2, false,
             "changed meanwhile"},
            {"the file agreed to changes, Yes", "old", [&] { Write("changed meanwhile"); }, {IDYES, IDYES}, 2, true, {}},
            {"the file is removed", "old", [&] { QFile::remove(target); }, {IDYES}, 1, true, {}},
            {"nothing happens", "old", [] {}, {IDYES}, 1, true, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.meanwhile);
            QFile::remove(target);
            if (c.before) Write(c.before);
            overwriteAnswers = c.answers;
            overwriteAsked.clear();
            box.prompts.messages.clear();
            meanwhile = c.act;
            EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), command));
            meanwhile = {};
            EXPECT_EQ(overwriteAsked.size(), c.asked);
            EXPECT_EQ(IsJp2(), c.written) << Read().left(20).toStdString();
            if (!c.written) EXPECT_EQ(Read(), c.left);
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        }

        // A folder put at the name meanwhile is refused in words, and stays as it is.
        QFile::remove(target);
        overwriteAsked.clear();
        box.prompts.messages.clear();
        meanwhile = [&] { QDir().mkpath(target + "/inside"); };
        EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), command));
        meanwhile = {};
        EXPECT_TRUE(overwriteAsked.isEmpty());
        EXPECT_EQ(box.prompts.messages.join('|'), "\"" + target + "\" cannot be written: it is a folder, not a file.");
        EXPECT_TRUE(QFileInfo(target + "/inside").isDir());
        QDir(target).removeRecursively();
    }

    AppSandbox box;
    QString target;
    QString nameTyped;
    std::function<void()> meanwhile;
    QList<int> shown;
    QList<int> overwriteAnswers;
    QStringList overwriteAsked;
    int saveDialogs = 0;
};

}  // namespace

TEST_F(OverwriteRecheckTest, AddToTheLibrarianAsJpeg2000) {
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    const QString png = apptest::Q(box.dir / "mine.png");
    ASSERT_TRUE(image.save(png));
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(png));
    ASSERT_NE(doc, nullptr);
    nameTyped = "mine";
    target = QDir(g_strLibrarianRoot).filePath("mine.jp2");
    RunTable(kCmdAddToLibrarian);

    // No to the question asked again brings the name dialog back; nothing is written.
    QFile::remove(target);
    overwriteAnswers = {IDNO};
    shown.clear();
    int named = 0;
    meanwhile = [&] { Write("other program"); };
    SetModalDialogHook([&](CVtDialog& dlg) {
        shown << dlg.GetTemplateId();
        if (dlg.GetTemplateId() == kAddNewImage && ++named == 2) return dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
        if (dlg.GetTemplateId() == kAddNewImage) TypeName(dlg);
        if (dlg.GetTemplateId() == kJp2Optimizer) meanwhile();
        dlg.OnCommand(IDOK, BN_CLICKED, dlg.GetDlgItem(IDOK));
    });
    EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdAddToLibrarian));
    EXPECT_EQ(shown, (QList<int>{kAddNewImage, kJp2Optimizer, kAddNewImage}));
    EXPECT_EQ(Read(), "other program");
}

TEST_F(OverwriteRecheckTest, SaveAsFilmstripOfAnAnimatedGifAsJpeg2000) {
    const std::string python = orvtest::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "no python3 with Pillow";
    const QString gif = apptest::Q(box.dir / "three.gif");
    const QString script = apptest::Q(box.dir / "make.py");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("from PIL import Image\n"
                 "frames = [Image.new('RGB', (16, 12), c) for c in ((255, 0, 0), (0, 255, 0), (0, 0, 255))]\n"
                 "frames[0].save('" + orv::ToStdString(gif) + "', save_all=True, append_images=frames[1:], duration=100)\n")
                    .c_str());
    }
    ASSERT_EQ(orvtest::RunCommand(python + " '" + orv::ToStdString(script) + "'"), 0);
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(gif));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->m_bMultiFrame);
    target = apptest::Q(box.dir / "strip.jp2");
    RunTable(kCmdSaveAsFilmstrip);
    EXPECT_GT(saveDialogs, 0);
}
