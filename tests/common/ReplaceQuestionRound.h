#pragma once
// One question that guards a write over a name, met while another program acts on what it asks
// about: Yes covers only what the question showed. A file replaced meanwhile is asked about again
// (Cancel here: the other program's file stays), one made read-only or a folder put there is
// refused in words and left alone, and one removed leaves nothing to lose: the new one is written.
// A folder to be replaced by another is met the same way (another folder put there, made
// read-only, removed, a file put in its place).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

#include "common/TestSupport.h"
#include "platform/QtConvert.h"

namespace orvtest {

struct ReplaceQuestionRound {
    QString target;
    Meanwhile meanwhile = Meanwhile::replaced;
    // The target is a folder (holding mine.txt when written by the program) to be replaced.
    bool folder = false;
    // The path the one place was asking about at each question; the other messages shown.
    QStringList asked, told;
    // The file's bytes when the question showed it.
    QByteArray shownBytes;

    static QByteArray OtherContent() { return "the other program's file"; }

    // A question about the target is open, `asking` being COverwriteTarget::Asking(): the first
    // time the other program acts and the answer is Yes; a question asked again is cancelled.
    bool Meet(const QString& asking) {
        asked << asking;
        if (asked.size() > 1) return false;
        if (!folder) {
            shownBytes = OtherBytes();
            EXPECT_TRUE(ActMeanwhile(meanwhile, orv::QStringToPath(target), OtherContent().toStdString()));
            return true;
        }
        switch (meanwhile) {
            case Meanwhile::replaced:
                EXPECT_TRUE(QDir(target).removeRecursively() && QDir().mkdir(target));
                WriteText(orv::QStringToPath(Other()), OtherContent().toStdString());
                break;
            case Meanwhile::madeReadOnly: EXPECT_EQ(::chmod(QFile::encodeName(target).constData(), ReadOnlyMode()), 0); break;
            case Meanwhile::removed: EXPECT_TRUE(QDir(target).removeRecursively()); break;
            case Meanwhile::becameFolder:  // for a folder: a file put in its place
                EXPECT_TRUE(QDir(target).removeRecursively());
                WriteText(orv::QStringToPath(target), OtherContent().toStdString());
                break;
        }
        return true;
    }
    void Tell(const QString& text) { told << text; }

    // Where the other program's content is: the file, or a file in the folder put in its place.
    QString Other() const { return folder ? target + "/other.txt" : target; }
    unsigned ReadOnlyMode() const { return folder ? 0555u : 0444u; }
    QByteArray OtherBytes() const {
        QFile file(Other());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The target after a Yes that wrote it.
    bool Written() const {
        const QFileInfo now(target);
        return folder ? now.isDir() && QFileInfo::exists(target + "/mine.txt") : now.isFile() && now.size() > 0;
    }
    // The work the answer started (a copy may run beside the window) has left the target as it will stay.
    bool Settled() const {
        switch (meanwhile) {
            case Meanwhile::replaced: return asked.size() == 2 && OtherBytes() == OtherContent();
            case Meanwhile::madeReadOnly:
            case Meanwhile::becameFolder: return !told.isEmpty();
            case Meanwhile::removed: return Written();
        }
        return false;
    }
    void Check() const {
        ASSERT_FALSE(asked.isEmpty()) << "the question was not asked";
        for (const QString& about : asked) EXPECT_EQ(about, target) << "asked past the one place that looks again";
        const std::string toldText = told.join('\n').toStdString();
        switch (meanwhile) {
            case Meanwhile::replaced:
                EXPECT_EQ(asked.size(), 2) << "the replaced file is asked about again";
                EXPECT_EQ(OtherBytes(), OtherContent());
                EXPECT_TRUE(told.isEmpty()) << toldText;
                break;
            case Meanwhile::madeReadOnly: {
                EXPECT_EQ(asked.size(), 1);
                ASSERT_EQ(told.size(), 1) << toldText;
                EXPECT_TRUE(told.front().contains("was made read-only meanwhile: it was not written over")) << toldText;
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
                EXPECT_EQ(st.st_mode & 0777, ReadOnlyMode());
                if (folder) EXPECT_FALSE(Written()) << "written into a folder made read-only";
                else EXPECT_EQ(OtherBytes(), shownBytes) << "written into a file made read-only";
                break;
            }
            case Meanwhile::removed:
                EXPECT_EQ(asked.size(), 1);
                EXPECT_TRUE(told.isEmpty()) << toldText;
                EXPECT_TRUE(Written()) << "nothing was there to lose: the new one is written";
                break;
            case Meanwhile::becameFolder:
                EXPECT_EQ(asked.size(), 1);
                ASSERT_EQ(told.size(), 1) << toldText;
                EXPECT_TRUE(told.front().contains(folder ? "is no longer a folder: it was not replaced" : "cannot be written"))
                    << toldText;
                EXPECT_TRUE(folder ? QFileInfo(target).isFile() : QFileInfo(target).isDir());
                break;
        }
    }
    // Leaves the target removable.
    void Restore() const { ::chmod(QFile::encodeName(target).constData(), QFileInfo(target).isDir() ? 0755 : 0644); }
};

}  // namespace orvtest
