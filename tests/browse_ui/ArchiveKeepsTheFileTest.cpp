// A StuffIt archive of the File Browser's selected icons (Alt+A), its name typed in the save
// dialog over a file, keeps what the file is: through a link the file it points to is written
// and the link stays; a file with another name, another user's file in a shared sticky folder or
// a group folder keep their inode, owner, group and mode; a folder or a read-only file put at the
// name during the write is refused in words. The Unarchiver judges what was written.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <string>

#include "FoundItemsFixtures.h"
#include "app/AppTestSupport.h"
#include "app/KeptFileRows.h"
#include "browse/BrowseFixtures.h"
#include "common/TestSupport.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

class ArchiveKeepsTheFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!orvtest::HasProgram("lsar")) GTEST_SKIP() << "The Unarchiver judges the archives";
    }
    void TearDown() override {
        orv::SetBeforePutInPlaceHook({});
        box.Stop();
    }

    // Two icons in a folder of their own, all selected in a File Browser; Alt+A with the focus in
    // its list, the archive's name typed in the save dialog, Yes to replacing the file there.
    keptfile::UserSave Archiving() {
        return {"Icons.sit", [](const QString& file) { orvtest::WriteText(orv::QStringToPath(file), "THE OLD ARCHIVE"); },
                [this](const QString&) {
                    const std::filesystem::path icons = box.dir / "icons";
                    std::filesystem::create_directories(icons);
                    for (const char* name : {"a.ico", "b.ico"}) browsetest::WriteCursorFile(icons / name, 2);
                    ASSERT_NE(browsetest::OpenBrowserWithAllSelected(box, icons, 2), nullptr);
                },
                [](const QString& name) {
                    QStringList said;
                    int replaceAsked = 0;
                    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
                        if ((style & 0x0F) == MB_YESNO && text.contains(name)) {
                            ++replaceAsked;
                            return kIdYes;
                        }
                        said << text;
                        return kIdOk;
                    });
                    apptest::AnswerSaveDialog(name);
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
                    QCoreApplication::processEvents();
                    SetMessageBoxHook({});
                    if (replaceAsked != 1) said << "no question before writing over the file";
                    return said;
                },
                [](const QString& file) {
                    std::string listing;
                    return orvtest::RunCommand("lsar '" + file.toStdString() + "' 2>&1", &listing) == 0 &&
                           listing.find("a.ico") != std::string::npos && listing.find("b.ico") != std::string::npos;
                },
                {}};
    }

    apptest::AppSandbox box;
};

}  // namespace

TEST_F(ArchiveKeepsTheFileTest, KeepsLinksOwnerGroupAndMode) {
    keptfile::ExpectEachSaveKeepsWhatTheFileIs(box, {Archiving()}, [this] { keptfile::StartShown(box); }, [this] { box.Stop(); });
}

TEST_F(ArchiveKeepsTheFileTest, RefusesAFolderOrAReadOnlyFilePutThereDuringTheWrite) {
    keptfile::ExpectEachSaveRefusesWhatIsPutThere(box, {Archiving()}, [this] { keptfile::StartShown(box); }, [this] { box.Stop(); });
}
