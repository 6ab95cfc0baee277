// Every way the user saves a document (Ctrl+S, Save As, Save All, Close All, the close's Yes and
// the exit's Yes) asks the questions Ctrl+S asks of that kind of document, and what is on disk
// afterwards follows the answers; a file put at the chosen name, or changed, while a question is
// open is asked about again before it is written over.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

#include "../app/AppTestSupport.h"
#include "ImageDocPillow.h"
#include "ImageWindowsFixture.h"
#include "SavedDocumentKinds.h"
#include "app/DocTemplates.h"
#include "common/TestSupport.h"
#include "cursor/ui/CursorDoc.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibView.h"
#include "imagedoc/ImageObjectDoc.h"
#include "imagedoc/core/ImageObject.h"
#include "library_ui/LibraryUiTestSupport.h"
#include "library/ui/LibraryDocumentKinds.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kCmdSaveAs = 57604, kCmdCloseAll = 33371, kCmdExit = 57665;
constexpr int kBackgroundColor = 1263, kGifOptions = 1487, kJp2Options = 1495, kOverwriteImage = 1220;

using imagedoctest::Bytes;
using imagedoctest::Write;

// Each save dialog of the program that opens is counted and cancelled.
class SaveDialogsCancelled {
public:
    int shown = 0;
    SaveDialogsCancelled() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                ++shown;
                static_cast<QDialog*>(dialog)->reject();
            }
        });
        m_poll.start(10);
    }

private:
    QTimer m_poll;
};

class EverySaveAsksTest : public imagedoctest::SaveFixture {
protected:
    bool Pillow(const std::string& script) { return imagedoctest::RunPillow(box.dir.path(), script); }
};

enum class Kind { animatedGif, layeredPsd, deepPng, plainPng, cursor };
enum class Entry { ctrlS, saveAs, saveAll, closeAll, closeWindow, exitProgram };

}  // namespace

// For each kind of document, the questions its own save asks (and the save dialog it opens) come
// in every entry, and each question answered No or Cancel leaves the file as it was: an animated
// GIF with its third frame inverted, a layered PSD with a layer inverted, a PNG of 16 bits per
// channel, a plain PNG (written, nothing asked), and a cursor whose file another program changed.
TEST_F(EverySaveAsksTest, EveryEntryAsksWhatCtrlSAsks) {
    const bool magick = orvtest::HasProgram("convert");
    const bool pillow = !orvtest::PythonWithPillow().empty();
    struct KindRow {
        Kind kind;
        const char* name;
        QStringList questions;  // the messages the kind's own save shows, in order
        int saveDialogs;        // the save dialogs it opens (cancelled)
    };
    const KindRow kinds[] = {
        {Kind::animatedGif, "three.gif", {"does not support write/update operations on Animated GIF"}, 1},
        {Kind::layeredPsd, "layers.psd", {"does not support write/update operations on Adobe Photoshop images with Layers"}, 1},
        {Kind::deepPng, "deep.png", {"has 16 bits per channel"}, 0},
        {Kind::plainPng, "plain.png", {}, 0},
        {Kind::cursor, "arrow.cur", {"changed by another program"}, 0},
    };
    const std::pair<Entry, const char*> entries[] = {
        {Entry::ctrlS, "Ctrl+S"},           {Entry::saveAs, "File > Save As"},   {Entry::saveAll, "Ctrl+Shift+S"},
        {Entry::closeAll, "File > Close All"}, {Entry::closeWindow, "Ctrl+F4"}, {Entry::exitProgram, "File > Exit"},
    };
    for (const KindRow& k : kinds) {
        if (k.kind == Kind::animatedGif && !pillow) continue;
        if (k.kind == Kind::layeredPsd && !magick) continue;
        for (const auto& [entry, entryName] : entries) {
            SCOPED_TRACE(std::string(k.name) + ", " + entryName);
            Start();
            const QString path = Path(k.name);
            switch (k.kind) {
                case Kind::animatedGif:
                    ASSERT_TRUE(Pillow("from PIL import Image\n"
                                       "frames = [Image.new('RGB', (32, 24), c) for c in ((255, 0, 0), (0, 255, 0), (0, 0, 255))]\n"
                                       "frames[0].save('" + orv::ToStdString(path) +
                                       "', save_all=True, append_images=frames[1:], duration=100)\n"));
                    break;
                case Kind::layeredPsd:
                    ASSERT_EQ(orvtest::RunCommand("convert -size 32x24 xc:'rgb(200,200,0)' \\( -size 32x24 xc:red \\) "
                                                  "\\( -size 32x24 xc:blue \\) -depth 8 -type TrueColor '" +
                                                  orv::ToStdString(path) + "'"),
                              0);
                    break;
                case Kind::deepPng: {
                    QImage deep(8, 4, QImage::Format_RGBX64);
                    deep.fill(QColor(200, 40, 40));
                    ASSERT_TRUE(deep.save(path, "PNG"));
                    break;
                }
                case Kind::plainPng: {
                    QImage plain(8, 4, QImage::Format_RGB32);
                    plain.fill(QColor(200, 40, 40));
                    ASSERT_TRUE(plain.save(path, "PNG"));
                    break;
                }
                case Kind::cursor: box.CursorFile(k.name); break;
            }
            QPointer<CDocument> doc = box.app->OpenDocumentFile(path);
            ASSERT_NE(doc, nullptr);
            if (auto* view = dynamic_cast<CDibView*>(doc->GetFirstView())) {
                if (k.kind == Kind::animatedGif) imagedoctest::ClickLayerRow(view, 2);  // Frame 3
                if (k.kind == Kind::layeredPsd) imagedoctest::ClickLayerRow(view, 1);   // a layer
                ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdInvert));
                imagedoctest::ClickPicture(box.Frame(), view);
            } else {
                doc->SetModifiedFlag(true);
                Write(path, "another program's cursor");
            }
            ASSERT_TRUE(doc->IsModified());
            const QByteArray before = Bytes(path);

            QStringList messages;
            SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
                messages << text;
                if ((style & 0x0F) == MB_YESNOCANCEL) return kIdCancel;
                return (style & 0x0F) == MB_YESNO ? kIdNo : kIdOk;
            });
            box.prompts.asked.clear();
            box.prompts.saveAnswer = kIdYes;  // "Save Changes?"
            SaveDialogsCancelled dialogs;
            switch (entry) {
                case Entry::ctrlS: Type(Qt::Key_S, Qt::ControlModifier); break;
                case Entry::saveAs: ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs)); break;
                case Entry::saveAll: Type(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); break;
                case Entry::closeAll: ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdCloseAll)); break;
                case Entry::closeWindow: Type(Qt::Key_F4, Qt::ControlModifier); break;
                case Entry::exitProgram: ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdExit)); break;
            }
            QCoreApplication::processEvents();
            apptest::FlushDeletes();
            SetMessageBoxHook([this](const QString&, const QString& text, uint32_t style) {
                box.prompts.messages << text;
                return (style & 0x0F) == MB_YESNO ? kIdNo : kIdOk;
            });

            const bool closing = entry == Entry::closeAll || entry == Entry::closeWindow || entry == Entry::exitProgram;
            const bool saved = k.kind == Kind::plainPng && entry != Entry::saveAs;
            // What the user is asked: "Save Changes?" first when closing, then the kind's own
            // questions (Save As asks the name alone), and Save All names what it left unsaved.
            QStringList expected = entry == Entry::saveAs ? QStringList{} : k.questions;
            if (entry == Entry::saveAll && !saved && k.kind != Kind::cursor) expected << "were not saved";
            EXPECT_EQ(box.prompts.asked.filter("save:").size(), closing ? 1 : 0) << box.prompts.asked.join("|").toStdString();
            ASSERT_EQ(messages.size(), expected.size()) << messages.join(" | ").toStdString();
            for (int i = 0; i < expected.size(); ++i) EXPECT_TRUE(messages[i].contains(expected[i])) << messages[i].toStdString();
            if (entry == Entry::saveAll && !expected.isEmpty() && expected.back() == "were not saved")
                EXPECT_TRUE(messages.back().contains(path)) << messages.back().toStdString();
            const bool cursorSaveAs = k.kind == Kind::cursor && entry == Entry::saveAs;
            EXPECT_EQ(dialogs.shown, entry == Entry::saveAs ? (cursorSaveAs ? 0 : 1) : k.saveDialogs);
            if (cursorSaveAs) EXPECT_EQ(box.prompts.asked.filter("saveas:").size(), 1);

            // What is on disk, and what is left open.
            if (saved) {
                QImage written(path);
                ASSERT_FALSE(written.isNull());
                EXPECT_EQ(written.pixel(1, 1) & 0xFFFFFFu, qRgb(55, 215, 215) & 0xFFFFFFu) << "the inverted picture";
            } else {
                EXPECT_EQ(Bytes(path), before) << "the file as it was";
            }
            if (entry == Entry::exitProgram) EXPECT_EQ(box.Frame().isVisible(), !saved);
            else EXPECT_EQ(doc.isNull(), saved && closing);
            if (doc) doc->SetModifiedFlag(false);
            box.Stop();
        }
    }
}

// A file put at the name chosen in Save As while a question that follows the name is open (the
// background colour of a picture that loses its alpha, the GIF options, a static cursor made of
// an animation) is asked about again: No leaves it as the other program wrote it and brings the
// name dialog back (cancelled here), Yes writes.
TEST_F(EverySaveAsksTest, AFileMadeWhileAQuestionIsOpenIsAskedAboutAgain) {
    struct Row {
        const char* what;
        const char* source;
        const char* target;
        int question;  // the dialog during which the file is made (0: a message box)
        bool yes;      // the answer to "Overwrite?"
    };
    const Row rows[] = {
        {"RGBA PNG as JPEG, No", "rgba.png", "b.jpg", kBackgroundColor, false},
        {"RGBA PNG as JPEG, Yes", "rgba.png", "b.jpg", kBackgroundColor, true},
        {"PNG as GIF, No", "rgba.png", "e.gif", kGifOptions, false},
        {"PNG as GIF, Yes", "rgba.png", "e.gif", kGifOptions, true},
        {"animated cursor as a static one, No", "spin.ani", "stat.cur", 0, false},
        {"animated cursor as a static one, Yes", "spin.ani", "stat.cur", 0, true},
    };
    const QByteArray other = "another program's file";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Start();
        const QString target = Path(r.target);
        QFile::remove(target);
        const bool cursor = QString(r.source).endsWith(".ani");
        if (cursor) {
            box.CursorFile(r.source);
        } else {
            QImage rgba(16, 8, QImage::Format_ARGB32);
            rgba.fill(qRgba(200, 40, 40, 128));
            ASSERT_TRUE(rgba.save(Path(r.source)));
        }
        CDocument* doc = box.app->OpenDocumentFile(Path(r.source));
        ASSERT_NE(doc, nullptr);
        bool made = false;
        QList<int> overwriteAsked;
        // The save dialogs that open after the answer to "Overwrite?" are cancelled.
        std::optional<SaveDialogsCancelled> reopened;
        SetModalDialogHook([&](CVtDialog& dialog) {
            const int id = dialog.GetTemplateId();
            if (id == kOverwriteImage) {
                overwriteAsked << id;
                if (!reopened) reopened.emplace();
                // Asked again and again: left open, it ends as Cancel, and the count below tells it.
                if (overwriteAsked.size() <= 2) QTest::mouseClick(dialog.GetDlgItem(r.yes ? IDYES : IDNO), Qt::LeftButton);
                return;
            }
            if (id == r.question && !made) {
                Write(target, other);
                made = true;
            }
            if (QWidget* ok = dialog.GetDlgItem(IDOK)) QTest::mouseClick(ok, Qt::LeftButton);
        });
        QStringList messages;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
            messages << text;
            if (r.question == 0 && text.contains(QStringLiteral(".cur")) && !made) {
                Write(target, other);
                made = true;
                box.prompts.saveAsAnswer.clear();  // the name dialog shown again is cancelled
            }
            return (style & 0x0F) == MB_YESNO ? kIdYes : kIdOk;
        });
        box.prompts.asked.clear();
        box.prompts.saveAsAnswer = target;
        box.prompts.overwriteAnswer = r.yes ? kIdYes : kIdNo;
        if (!cursor) apptest::AnswerSaveDialog(target);
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
        QCoreApplication::processEvents();
        SetModalDialogHook({});
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t style) {
            box.prompts.messages << text;
            return (style & 0x0F) == MB_YESNO ? kIdNo : kIdOk;
        });
        ASSERT_TRUE(made) << "the question came: " << messages.join(" | ").toStdString();
        const int asked = cursor ? static_cast<int>(box.prompts.asked.filter("overwrite:").size())
                                 : static_cast<int>(overwriteAsked.size());
        EXPECT_EQ(asked, 1) << "Overwrite? asked once, after the question";
        const int nameDialogs = cursor ? static_cast<int>(box.prompts.asked.filter("saveas:").size()) - 1
                                       : (reopened ? reopened->shown : 0);
        EXPECT_EQ(nameDialogs, r.yes ? 0 : 1) << "No brings the name dialog back";
        if (r.yes) {
            EXPECT_NE(Bytes(target), other) << "Yes writes the document";
            EXPECT_GT(Bytes(target).size(), 0);
        } else {
            EXPECT_EQ(Bytes(target), other) << "the other program's file stays";
            EXPECT_TRUE(doc->IsModified() || !doc->GetPathName().endsWith(r.target));
        }
        doc->SetModifiedFlag(false);
        box.Stop();
    }
}

// Ctrl+S over a JPEG 2000 file: the file another program rewrites while the JPEG 2000 Optimizer
// is open is asked about ("changed by another program") before it is written over; No keeps it.
TEST_F(EverySaveAsksTest, TheChangedFileIsAskedAboutAfterTheOptions) {
    Start();
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(QColor(20, 90, 160));
    ASSERT_TRUE(picture.save(Path("c.png")));
    CDocument* doc = box.app->OpenDocumentFile(Path("c.png"));
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CDibView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    SetModalDialogHook([](CVtDialog& dialog) {
        if (QWidget* ok = dialog.GetDlgItem(IDOK)) QTest::mouseClick(ok, Qt::LeftButton);
    });
    apptest::AnswerSaveDialog(Path("c.jp2"));
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
    QCoreApplication::processEvents();
    ASSERT_TRUE(QFileInfo::exists(Path("c.jp2")));
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdInvert));

    const QByteArray other = "another program's JPEG 2000";
    bool rewritten = false;
    SetModalDialogHook([&](CVtDialog& dialog) {
        if (dialog.GetTemplateId() == kJp2Options && !rewritten) {
            Write(Path("c.jp2"), other);
            rewritten = true;
        }
        if (QWidget* ok = dialog.GetDlgItem(IDOK)) QTest::mouseClick(ok, Qt::LeftButton);
    });
    QStringList messages;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
        messages << text;
        return (style & 0x0F) == MB_YESNO ? kIdNo : kIdOk;
    });
    imagedoctest::ClickPicture(box.Frame(), view);
    Type(Qt::Key_S, Qt::ControlModifier);
    SetModalDialogHook({});
    ASSERT_TRUE(rewritten) << "the JPEG 2000 Optimizer came";
    ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
    EXPECT_TRUE(messages[0].contains("changed by another program")) << messages[0].toStdString();
    EXPECT_EQ(Bytes(Path("c.jp2")), other);
    EXPECT_TRUE(doc->IsModified());
    doc->SetModifiedFlag(false);
}

// Ctrl+S of an edited document while another program rewrites its file in the middle of the write
// (on the writing thread, right before the new file would be put in place): the user is asked
// ("changed by another program") before it is written over. No leaves the other program's file
// and the document unsaved; Yes puts the new file in place. No working file is left either way.
// Pictures, cursors, animated cursors, libraries and image projects alike, and each also with a
// second name (written in place, where the other name sees the new content).
TEST_F(EverySaveAsksTest, AFileChangedDuringTheWriteIsAskedAboutBeforeItIsReplaced) {
    const QByteArray other = "rewritten-by-shell";
    const imagedoctest::LibraryKinds libraryKinds;
    for (const imagedoctest::SavedKind& k : imagedoctest::EverySavedKind()) {
        for (const int round : {0, 1, 2, 3}) {
            const bool hardLinked = round >= 2, yes = round % 2 == 1;
            SCOPED_TRACE(std::string(k.name) + (yes ? ", Yes" : ", No") + (hardLinked ? ", a second name" : ""));
            Start();
            const QString path = Path(std::string("during/") + k.name);
            const QString otherName = Path(std::string("during-other-name/") + k.name);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(otherName).absolutePath()));
            k.make(path);
            if (hardLinked) ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(otherName).constData()), 0);
            CDocument* doc = box.app->OpenDocumentFile(path);
            ASSERT_NE(doc, nullptr);
            Edit(doc);
            int rewrites = 0;
            orv::SetBeforePutInPlaceHook([&](const std::filesystem::path& target) {
                if (target != orv::QStringToPath(path)) return;
                ++rewrites;
                orvtest::WriteText(target, other.toStdString());
            });
            QStringList messages;
            SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
                messages << text;
                if ((style & 0x0F) != MB_YESNO) return kIdOk;
                return yes && text.contains("changed by another program") ? kIdYes : kIdNo;
            });
            Type(Qt::Key_S, Qt::ControlModifier);
            orv::SetBeforePutInPlaceHook({});
            EXPECT_EQ(rewrites, 1);
            EXPECT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
            EXPECT_TRUE(messages.value(0).contains("changed by another program")) << messages.value(0).toStdString();
            if (yes) {
                EXPECT_TRUE(k.written(path)) << "the new file is in place";
                if (hardLinked) EXPECT_EQ(Bytes(otherName), Bytes(path)) << "its other name sees it";
                EXPECT_FALSE(doc->IsModified());
            } else {
                EXPECT_EQ(Bytes(path), other) << "the other program's file stays";
                EXPECT_TRUE(doc->IsModified());
            }
            EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{k.name})
                << "no working file left";
            doc->SetModifiedFlag(false);
            box.Stop();
            QFile::remove(path);
            QFile::remove(otherName);
        }
    }
}
