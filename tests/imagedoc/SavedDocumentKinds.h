/*
 * Builds a table of file kinds as pairs of callbacks, one that makes a file at a path and one that
 * checks what a save left there, and a fixture that drives the program in a sandbox. A test calls
 * Start, makes and opens a kind's file, changes it with Edit and sends the save key with Type,
 * then runs the check on the path. The callbacks own what they capture, so the table outlives the
 * call that built it.
 */
#pragma once
// The program started for save tests, and every kind of document that Ctrl+S writes: how its file
// is made, how the user edits it, and whether a file holds what the document wrote.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "../app/AppTestSupport.h"
#include "ImageWindowsFixture.h"
#include "imagedoc/DibView.h"
#include "imagedoc/ImageObjectDoc.h"
#include "imagedoc/core/ImageObject.h"
#include "library/ui/LibraryDocumentKinds.h"
#include "library_ui/LibraryUiTestSupport.h"
#include "platform/core/AtomicSave.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"

namespace imagedoctest {

// A file that can't be opened gives the same empty array as an empty file, so checks for content
// simply fail.
inline QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed assertion ends only this function; the caller runs on with the failure recorded.
inline void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

struct SavedKind {
    const char* name;
    std::function<void(const QString& path)> make;
    std::function<bool(const QString& path)> written;
};

// Pictures, cursors, animated cursors, libraries and image projects.
inline std::vector<SavedKind> EverySavedKind() {
    // QImage picks the format from the path's suffix, so one maker serves both png and bmp.
    const auto picture = [](const QString& path) {
        QImage red(64, 48, QImage::Format_RGB32);
        red.fill(QColor(200, 30, 30));
        ASSERT_TRUE(red.save(path));
    };
    const auto inverted = [](const QString& path) {
        const QImage written(path);
        // Inverting (200, 30, 30) gives (55, 225, 225), which is 0x37E1E1; the mask drops the
        // alpha byte that rgb() includes.
        return !written.isNull() && (written.pixelColor(3, 3).rgb() & 0xFFFFFFu) == 0x37E1E1u;
    };
    // The length is given because the text starts with a zero byte: without it the string would be
    // empty, and every file starts with an empty prefix.
    const QByteArray cursorHead = QByteArray::fromStdString(std::string("\0\0\2\0", 4));
    const QByteArray cursor = apptest::AppSandbox::CursorBytes(false);
    return {
        {"big.png", picture, inverted},
        {"big.bmp", picture, inverted},
        {"arrow.cur", [cursor](const QString& path) { Write(path, cursor); },
         [cursorHead](const QString& path) { return Bytes(path).startsWith(cursorHead); }},
        {"spin.ani", [](const QString& path) { Write(path, apptest::AppSandbox::CursorBytes(true)); },
         [](const QString& path) { return Bytes(path).startsWith("RIFF"); }},
        {"arrows.cul",
         [](const QString& path) { ASSERT_TRUE(libuitest::WriteLibrary(path, libuitest::Named({"a", "b"}))); },
         [](const QString& path) { return std::ranges::count(libuitest::LibraryNames(path), "big") == 1; }},
        {"project.vio", [](const QString& path) { Write(path, EmptyProjectBytes(10, 8)); },
         [](const QString& path) {
             // Kept in a local because the span points into its buffer.
             const QByteArray bytes = Bytes(path);
             ImageObjectFile back;
             return ReadImageObject(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), back) &&
                    back.width == 10;
         }},
    };
}

// Library windows, as the program has them, while one lives.
struct LibraryKinds {
    LibraryKinds() { RegisterLibraryDocumentKinds(); }
    ~LibraryKinds() {
        RegisterDocumentKind(kTplCursorLibrary, {});
        RegisterDocumentKind(kTplProgramFile, {});
    }
    // A copy's destructor would clear the registrations while the first object still lives.
    LibraryKinds(const LibraryKinds&) = delete;
    LibraryKinds& operator=(const LibraryKinds&) = delete;
};

class SaveFixture : public ::testing::Test {
protected:
    static constexpr int kCmdInvert = 32849;

    void TearDown() override {
        // Hooks can hold references to a finished test's locals, so these two are cleared before
        // Stop can set anything off.
        orv::SetBeforePutInPlaceHook({});
        SetModalDialogHook({});
        box.Stop();
        SetImageDocHooks({});
    }
    void Start() {
        // Globals outlive one run of the program, and a test may call Start several times.
        ImageGlobals() = {};
        ASSERT_TRUE(box.StartWithoutNewProject());
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    }
    QString Path(const std::string& name) { return apptest::Q(box.dir / name); }
    // A key typed where the user has the focus in the active window.
    void Type(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QApplication::setActiveWindow(&box.Frame());
        QCoreApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        // With no focused widget the key goes to the frame.
        QTest::keyClick(focus ? focus : &box.Frame(), key, modifiers);
        QCoreApplication::processEvents();
        apptest::FlushDeletes();
    }
    // Edits the open document as the user does: the picture inverted, a cursor added to a
    // library; a cursor or project is marked changed.
    void Edit(CDocument* doc) {
        // A project is kept out of this branch even if its view is a CDibView.
        if (auto* view = dynamic_cast<CDibView*>(doc->GetFirstView()); view && !dynamic_cast<CImageObjectDoc*>(doc)) {
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdInvert));
            ClickPicture(box.Frame(), view);
        } else if (auto* library = dynamic_cast<CFileCulView*>(doc->GetFirstView())) {
            // The library check counts this name exactly once, so a second Edit of the same
            // library would fail it.
            library->AddCursor(*libuitest::StaticGroup("big", 2), nullptr);
        } else {
            doc->SetModifiedFlag(true);
        }
        ASSERT_TRUE(doc->IsModified());
    }

    apptest::AppSandbox box;
};

}  // namespace imagedoctest
