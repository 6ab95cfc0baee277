// Deleted Items while its questions are open: another program adds, removes or replaces what the
// question is about, and the answer acts only on what was asked about and is still there.
//
// | command     | meanwhile, from another program                    | result                                 |
// |-------------|----------------------------------------------------|----------------------------------------|
// | Empty Trash | a second entry and its record come in              | the asked one deleted, the new one kept, told |
// | Empty Trash | the asked entry replaced by another of its name    | kept with its record, told             |
// | Empty Trash | the asked entry's state changed (chmod)            | kept with its record, told it changed  |
// | Delete (an item of Deleted Items) | the asked entry replaced, or its state changed | kept with its record, told it changed |
// | Restore     | the entry removed under "Confirm File Replace"     | "no longer there"; the file in place stays, nothing trashed |
// | Restore     | a folder put in the target's place under the same  | refused in words; the folder stays, not trashed |
// | Restore     | (before) Path set to a link to the same folder     | restored                               |
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "browse/ExplorerElement.h"
#include "librarian/ItemListFixture.h"
#include "librarian/core/ReplaceAnswer.h"
#include "librarian/dialogs/ReplaceDialogs.h"
#include "librarian/dialogs/TrashDialogs.h"
#include "platform/QtConvert.h"
#include "ui/WinStyles.h"
#include "platform/ProfileStore.h"

namespace {

using TrashUnderQuestion = libtest::ItemListFixture;

// Empty Trash (Del on Deleted Items in the tree) and Delete of an item of Deleted Items (Del in
// its list), Yes, with the trash changed while they asked.
TEST_F(TrashUnderQuestion, EmptyTrashAndDeleteDeleteOnlyWhatTheyAskedAbout) {
    enum class Meanwhile { arrived, replaced, changed };
    int round = 0;
    for (const bool emptyTrash : {true, false})
    for (const Meanwhile meanwhile : {Meanwhile::arrived, Meanwhile::replaced, Meanwhile::changed}) {
        // A Delete of the selected item leaves what came in alone by itself.
        if (!emptyTrash && meanwhile == Meanwhile::arrived) continue;
        const char* what = meanwhile == Meanwhile::arrived    ? "a new entry came in"
                           : meanwhile == Meanwhile::replaced ? "the asked entry replaced"
                                                              : "the asked entry's state changed";
        SCOPED_TRACE(std::string(emptyTrash ? "Empty Trash, " : "Delete of the item, ") + what);
        box.prompts.messages.clear();
        ShowFolder(QString::number(round++), {"gone.cur"});
        const QString entry = DeleteIntoTrash("gone.cur");
        ASSERT_FALSE(entry.isEmpty());
        const QString record = QString(entry).replace(".del", "_del.ii");
        if (emptyTrash) ShowTrash();
        else SelectEntry(entry);
        int asked = 0;
        QString kept;
        onDialog = [&](CVtDialog& d) {
            if (emptyTrash) ASSERT_TRUE(dynamic_cast<CDialEmptyTrash*>(&d)) << d.windowTitle().toStdString();
            else ASSERT_TRUE(dynamic_cast<CDialDeleteItems*>(&d)) << d.windowTitle().toStdString();
            ++asked;
            switch (meanwhile) {
                case Meanwhile::replaced:
                    ASSERT_TRUE(QFile::remove(Trash() + '/' + entry));
                    orvtest::WriteText(orv::QStringToPath(Trash() + '/' + entry), "another program's");
                    kept = entry;
                    break;
                case Meanwhile::changed:
                    ASSERT_TRUE(QFile::setPermissions(Trash() + '/' + entry, QFile::ReadOwner | QFile::WriteOwner));
                    kept = entry;
                    break;
                case Meanwhile::arrived:
                    kept = QStringLiteral("file0000FFFF.del");
                    orvtest::WriteText(orv::QStringToPath(Trash() + '/' + kept), "mine");
                    orvtest::WriteText(orv::QStringToPath(Trash() + "/file0000FFFF_del.ii"), "record");
                    break;
            }
            d.OnCommand(IDOK, BN_CLICKED, nullptr);
        };
        Type(Qt::Key_Delete);
        onDialog = {};
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(QFileInfo::exists(Trash() + '/' + kept)) << "destroyed without being asked about";
        if (meanwhile == Meanwhile::arrived) {
            EXPECT_TRUE(QFileInfo::exists(Trash() + "/file0000FFFF_del.ii"));
            EXPECT_FALSE(QFileInfo::exists(Trash() + '/' + entry));
            EXPECT_FALSE(QFileInfo::exists(Trash() + '/' + record));
            EXPECT_TRUE(Told().contains("came into")) << Told().toStdString();
        } else {
            // An item kept keeps its record: its name, folder and texts.
            CExplorerElement kept;
            kept.m_strPath = (Trash() + '/' + entry).toStdString();
            EXPECT_TRUE(kept.ReadInfoFile()) << "its record was deleted";
            EXPECT_EQ(kept.m_strFormerName, "gone.cur");
        }
        if (meanwhile == Meanwhile::changed) {
            EXPECT_TRUE(Told().contains("changed while you were asked")) << Told().toStdString();
            EXPECT_FALSE(Told().contains("came into")) << Told().toStdString();
        }
        EXPECT_TRUE(Told().contains("while you were asked; it was not deleted")) << Told().toStdString();
        for (const QString& e : Entries()) QFile::remove(Trash() + '/' + e);
    }
}

// Restore of renamed.cur onto another renamed.cur: while "Confirm File Replace" is open the entry
// is removed, or a folder holding the user's work takes the target's place; Yes.
TEST_F(TrashUnderQuestion, RestoreLooksAgainAfterTheReplaceQuestion) {
    for (const bool folderInPlace : {false, true}) {
        SCOPED_TRACE(folderInPlace ? "a folder in the target's place" : "the entry removed");
        box.prompts.messages.clear();
        const QString name = folderInPlace ? "FolderInPlace" : "EntryRemoved";
        ShowFolder(name, {"renamed.cur"});
        const QString entry = DeleteIntoTrash("renamed.cur");
        ASSERT_FALSE(entry.isEmpty());
        const QString target = folder + "/renamed.cur";
        orvtest::WriteText(orv::QStringToPath(target), "the user's own");
        SelectEntry(entry);
        std::vector<int> asked;
        onDialog = [&](CVtDialog& d) {
            asked.push_back(d.GetTemplateId());
            if (d.GetTemplateId() == 1360) {
                if (folderInPlace) {
                    ASSERT_TRUE(QFile::remove(target));
                    ASSERT_TRUE(QDir().mkpath(target));
                    orvtest::WriteText(orv::QStringToPath(target + "/mywork.txt"), "work");
                } else {
                    ASSERT_TRUE(QFile::remove(Trash() + '/' + entry));
                }
                d.OnCommand(kReplaceYes, BN_CLICKED, nullptr);
            } else {
                d.OnCommand(IDOK, BN_CLICKED, nullptr);
            }
        };
        Type(Qt::Key_Return);
        onDialog = {};
        EXPECT_EQ(asked, (std::vector<int>{1241, 1360}));
        if (folderInPlace) {
            EXPECT_TRUE(QFileInfo::exists(target + "/mywork.txt"));
            EXPECT_TRUE(QFileInfo::exists(Trash() + '/' + entry)) << "the entry stays in the trash";
            EXPECT_TRUE(Told().contains("cannot be written: it is a folder")) << Told().toStdString();
        } else {
            EXPECT_TRUE(Told().contains(libtest::GoneText("renamed.cur"))) << Told().toStdString();
            EXPECT_FALSE(Told().contains("Error while restoring")) << Told().toStdString();
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("the user's own"));
        }
        // Nothing of the user's went into the trash.
        for (const QString& e : Entries())
            if (e.endsWith(".del")) EXPECT_EQ(e, folderInPlace ? entry : QString()) << "trashed unasked";
        for (const QString& e : Entries()) QDir(Trash() + '/' + e).removeRecursively(), QFile::remove(Trash() + '/' + e);
    }
}

// Items deleted with Path the real folder are restored after Path is set to a link to it, and
// the other way round.
TEST_F(TrashUnderQuestion, RestoreAfterPathBecameALinkToTheSameFolder) {
    const QString real = g_strLibrarianRoot.chopped(1);
    const QString link = real + "-link";
    ASSERT_TRUE(QFile::link(real, link));
    const auto startAt = [&](const QString& path) {
        box.Stop();
        {
            CProfileStore maker(box.MakerIni());
            maker.WriteProfileString(QStringLiteral("folders"), QStringLiteral("LibrarianLocation"), path);
        }
        bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 780, 580));
        ASSERT_TRUE(bar);
        ASSERT_EQ(g_strLibrarianRoot, path + '/');
    };
    for (const bool toLink : {true, false}) {
        SCOPED_TRACE(toLink ? "real, then the link" : "the link, then real");
        box.prompts.messages.clear();
        ASSERT_NO_FATAL_FAILURE(startAt(toLink ? real : link));
        const char* name = toLink ? "arrow.cur" : "hand.cur";
        ShowFolder("Arrows", {name});
        const QString entry = DeleteIntoTrash(name);
        ASSERT_FALSE(entry.isEmpty());
        ASSERT_NO_FATAL_FAILURE(startAt(toLink ? link : real));
        SelectEntry(entry);
        onDialog = [](CVtDialog& d) { d.OnCommand(IDOK, BN_CLICKED, nullptr); };
        Type(Qt::Key_Return);
        onDialog = {};
        EXPECT_TRUE(QFileInfo::exists(g_strLibrarianRoot + "Arrows/" + name)) << Told().toStdString();
        EXPECT_FALSE(Told().contains("outside")) << Told().toStdString();
    }
}

}  // namespace
