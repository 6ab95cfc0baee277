#pragma once
// Library windows in a whole program start: the library kinds registered, the library questions
// answered by the test, and libraries made from generated cursors.

#include <QFile>
#include <QProcess>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/AppTestSupport.h"
#include "cursor/CursorFixtures.h"
#include "cursor/IconGroup.h"
#include "library/AnyFileCursors.h"
#include "library/CursorLibrary.h"
#include "ui/VtDialog.h"
#include "library/ui/FileCulDoc.h"
#include "library/ui/FileCulView.h"
#include "library/ui/LibraryDocumentKinds.h"
#include "library/ui/LibraryPrompts.h"

namespace libuitest {

class ScriptedLibraryPrompts : public CLibraryPrompts {
public:
    QStringList asked;
    int overwriteAnswer = 2;
    bool removeAnswer = true;
    QString renameTo;
    bool renameAnswer = true;
    bool zerosAnswer = true;
    QStringList saveNames;  // answers of the save dialogs, in turn; none left: cancelled
    QString folder;
    // Answers of the add/export dialogs, in turn; none left: cancelled.
    std::vector<std::pair<QString, int>> destinations;
    bool CursorsDestination(bool intoLibrarian, QString& name, int& mode) override {
        asked << QStringLiteral("dest:%1:%2:%3").arg(intoLibrarian).arg(name).arg(mode);
        if (destinations.empty()) return false;
        std::tie(name, mode) = destinations.front();
        destinations.erase(destinations.begin());
        return true;
    }
    int saveDocsAnswer = 2;
    int SaveLibraryDocs(const QString& name, const QString&, const QString&) override {
        asked << "savedocs:" + name;
        return saveDocsAnswer;
    }
    int OverwriteLibrary(const QString& path, const QString&, const QString&) override {
        asked << "overwrite:" + path;
        return overwriteAnswer;
    }
    int modifyAnswer = 6;
    bool modifyDontAsk = false;
    int ModifyProgram(const QString& path, const QString&, const QString&, bool& dontAsk) override {
        asked << "modify:" + path;
        dontAsk = modifyDontAsk;
        return modifyAnswer;
    }
    int OverwriteProgram(const QString& path, const QString&, const QString&) override {
        asked << "overwriteprogram:" + path;
        return overwriteAnswer;
    }
    bool printOptionsAnswer = true;
    bool printSelection = false;
    bool printSetupAnswer = false;
    bool PrintOptions(bool, bool& selection, bool& headerFooter, QString&, QString&) override {
        asked << QStringLiteral("printoptions:%1:%2").arg(selection).arg(headerFooter);
        selection = printSelection;
        return printOptionsAnswer;
    }
    bool PrintSetup(QPrinter&) override {
        asked << "printsetup";
        return printSetupAnswer;
    }
    int revertAnswer = 6;
    int Revert(const QString& path, const QString&, const QString&) override {
        asked << "revert:" + path;
        return revertAnswer;
    }
    bool RemoveCursors(int count) override {
        asked << QStringLiteral("remove:%1").arg(count);
        return removeAnswer;
    }
    bool RenameCursor(QString& name) override {
        asked << "rename:" + name;
        if (renameAnswer) name = renameTo;
        return renameAnswer;
    }
    bool RenameCursors(QString& base, bool& zeros, int count) override {
        asked << QStringLiteral("renames:%1:%2").arg(base).arg(count);
        base = renameTo;
        zeros = zerosAnswer;
        return renameAnswer;
    }
    bool SaveFileName(QString& path, const QString& caption, const QString&, const QString&) override {
        asked << "save:" + caption + ":" + path;
        if (saveNames.isEmpty()) return false;
        path = saveNames.takeFirst();
        return true;
    }
    bool ExportFileName(QString& path, const QString& caption, const QString& filter, const QString& ext) override {
        return SaveFileName(path, caption, filter, ext);
    }
    bool SaveTextFileName(QString& path, const QString& caption, const QString& filter, const QString& ext) override {
        return SaveFileName(path, caption, filter, ext);
    }
    QString ChooseFolder(const QString&, const QString&) override {
        asked << "folder";
        return folder;
    }
};

// A static group of one 32 x 32 image (seeded), named; an animated one of two frames.
inline std::unique_ptr<CIconGroup> StaticGroup(const std::string& name, uint32_t seed = 1, int size = 32) {
    auto group = std::make_unique<CIconGroup>();
    group->AddImage(*cursortest::MakeImage(size, size, 32, seed));
    group->m_strName = name;
    return group;
}

inline std::unique_ptr<CIconGroup> AnimatedGroup(const std::string& name) {
    auto group = std::make_unique<CIconGroup>();
    group->m_bAnimated = true;
    group->m_arrImages.push_back(cursortest::MakeImage(32, 32, 32, 5));
    group->m_arrImages.push_back(cursortest::MakeImage(32, 32, 32, 6));
    group->m_strName = name;
    return group;
}

// Static groups with these names (seeded in turn).
inline std::vector<std::unique_ptr<CIconGroup>> Named(std::initializer_list<const char*> names) {
    std::vector<std::unique_ptr<CIconGroup>> groups;
    uint32_t seed = 1;
    for (const char* n : names) groups.push_back(StaticGroup(n, seed++));
    return groups;
}

// The names of a library window's cursors, in list order.
inline std::vector<std::string> ListNames(CFileCulView& view) {
    std::vector<std::string> names;
    for (int i = 0; i < view.List().GetCount(); ++i) names.push_back(view.List().GetGroup(i)->m_strName);
    return names;
}

// The bytes of a file, empty when it cannot be read.
inline QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteLibrary(const QString& path, const std::vector<std::unique_ptr<CIconGroup>>& groups) {
    return orv::WriteCursorLibrary(orv::QStringToPath(path), orv::GroupPointers(groups)).ok();
}

// The names of the cursors a library file holds, read back with the program's reader.
inline std::vector<std::string> LibraryNames(const QString& path) {
    IconGroupArray array;
    LoadCursorsFromFile(array, orv::QStringToPath(path));
    std::vector<std::string> names;
    for (const auto& g : array) names.push_back(g->m_strName);
    return names;
}

class LibrarySandbox : public apptest::AppSandbox {
public:
    ScriptedLibraryPrompts libPrompts;
    LibrarySandbox() {
        RegisterLibraryDocumentKinds();
        SetLibraryPrompts(&libPrompts);
        // The frame's program-file notices close as Escape closes them (restricted mode); a test
        // that answers dialogs itself installs its own hook.
        SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
    }
    ~LibrarySandbox() {
        Stop();
        SetLibraryPrompts(nullptr);
        SetModalDialogHook({});
    }
    bool StartQuiet() {
        {
            CProfileStore store(AppIni());
            store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
        }
        return Start();
    }
    CFileCulView* Open(const QString& path) {
        CDocument* doc = app->OpenDocumentFile(path);
        return doc ? dynamic_cast<CFileCulView*>(doc->GetFirstView()) : nullptr;
    }
    QString Library(const std::string& name, const std::vector<std::unique_ptr<CIconGroup>>& groups) {
        const QString path = apptest::Q(dir / name);
        return WriteLibrary(path, groups) ? path : QString();
    }
};

}  // namespace libuitest
