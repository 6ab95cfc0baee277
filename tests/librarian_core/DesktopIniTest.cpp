/*
 * Checks the ini text editor on an in-memory string, then the folder icon functions on a real
 * temporary folder, where each read goes back to desktop.ini on disk. The folder test is one
 * sequence: each step starts from the record that the step before left.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/TestSupport.h"
#include "librarian/core/DesktopIni.h"

namespace lib = orv::librarian;

TEST(DesktopIni, TextKeepsOtherLinesAndSectionsIgnoreCase) {
    lib::CIniText ini("; note\r\n[Other]\r\nIconFile=keep\r\n[.shellclassinfo]\r\nIconIndex=4\r\n");
    EXPECT_EQ(ini.Get(".ShellClassInfo", "iconindex"), "4");
    // The line break inside the value is dropped, so the text after it stays part of IconFile and
    // cannot become a second IconIndex line.
    ini.Set(".ShellClassInfo", "IconFile", "/x/y.ico\nIconIndex=9");
    ini.Set(".ShellClassInfo", "IconIndex", "12");
    EXPECT_EQ(ini.Get(".ShellClassInfo", "IconFile"), "/x/y.icoIconIndex=9");
    EXPECT_EQ(ini.Get(".ShellClassInfo", "IconIndex"), "12");
    EXPECT_EQ(ini.Get("Other", "IconFile"), "keep");
    EXPECT_EQ(ini.Text().rfind("; note", 0), 0u);
    // Leading blanks are skipped and reading stops at the first character that is no digit; a
    // number too large for an int is held at INT_MAX.
    EXPECT_EQ(lib::IniInt(" -7x"), -7);
    EXPECT_EQ(lib::IniInt("99999999999"), INT_MAX);
    EXPECT_EQ(lib::IniInt("abc"), 0);
}

TEST(DesktopIni, GetAndSetFolderIconKeepTheFolderMode) {
    orvtest::TempDir dir;
    const std::string folder = dir.path().string();
    struct stat before {};
    ASSERT_EQ(::stat(folder.c_str(), &before), 0);

    lib::FolderIcon icon = lib::GetFolderIcon(folder);
    EXPECT_EQ(icon.file, "shell32.dll");
    EXPECT_EQ(icon.index, 3);

    // A record with an index but no file still gets the default file.
    orvtest::WriteText(dir / "desktop.ini", "[.ShellClassInfo]\r\nIconIndex=5\r\n");
    icon = lib::GetFolderIcon(folder);
    EXPECT_EQ(icon.file, "shell32.dll");
    EXPECT_EQ(icon.index, 5);

    ASSERT_EQ(lib::SetFolderIcon(folder, "  /opt/vtlibico.dll ", 7), "");
    icon = lib::GetFolderIcon(folder);
    EXPECT_EQ(icon.file, "/opt/vtlibico.dll");
    EXPECT_EQ(icon.index, 7);

    ASSERT_EQ(lib::SetFolderIcon(folder, "", 0), "");  // restore default: the record goes
    EXPECT_FALSE(std::filesystem::exists(dir / "desktop.ini"));
    struct stat after {};
    ASSERT_EQ(::stat(folder.c_str(), &after), 0);
    // Compared after both a write and a removal, so a mode bit left changed by either would show.
    EXPECT_EQ(after.st_mode, before.st_mode);
    // An empty file and no record: the empty value is written.
    ASSERT_EQ(lib::SetFolderIcon(folder, "", 2), "");
    EXPECT_EQ(lib::GetFolderIcon(folder).index, 2);
}
