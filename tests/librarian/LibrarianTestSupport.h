#pragma once
// A librarian on a fixture root: the bar in a window of its own, a clock the test moves, and
// helpers that make libraries and cursor files.

#include <QApplication>
#include <QDir>
#include <QTest>

#include <memory>

#include "library_ui/LibraryUiTestSupport.h"
#include "cursor/CurIcoFile.h"
#include "library/ui/IconListBox.h"
#include "librarian/LibTreeCtrl.h"
#include "librarian/LibraryBar.h"

namespace libtest {

// Records the commands the bar would run instead of running them.
class RecordingBar : public CLibraryBar {
public:
    using CLibraryBar::CLibraryBar;
    std::vector<int> commands;
    bool record = false;
    bool onCommand(int id) override {
        if (record) {
            commands.push_back(id);
            return true;
        }
        return CLibraryBar::onCommand(id);
    }
};

class BarSandbox : public libuitest::LibrarySandbox {
public:
    QString root;
    uint32_t clock = 1000;
    std::unique_ptr<QWidget> host;
    RecordingBar* bar = nullptr;

    BarSandbox() {
        root = apptest::Q(dir / "Librarian");
        QDir().mkpath(root);
        g_strLibrarianRoot = root + '/';
        g_settings.RebuildNewLibrarianFolders = 1;
    }
    ~BarSandbox() { Close(); }
    RecordingBar& Open(QSize size = QSize(400, 300)) {
        host = std::make_unique<QWidget>();
        bar = new RecordingBar(host.get());
        bar->m_fnClock = [this] { return clock; };
        bar->resize(size);
        host->resize(size);
        host->show();
        return *bar;
    }
    // The program ends: the bar goes with its window.
    void Close() {
        host.reset();
        bar = nullptr;
    }
    // Heartbeats of 50 ms.
    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock += 50;
            bar->IdleStep();
        }
    }
    QString Path(const QString& relative) const { return root + '/' + relative; }
    // A .cur file with one 32 x 32 cursor.
    QString CursorFile(const QString& relative, uint32_t seed = 1) {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        const std::unique_ptr<CIconImage> image = cursortest::MakeImage(32, 32, 32, seed, 3, 4);
        const CIconImage* images[] = {image.get()};
        return SaveCurFile(orv::QStringToPath(path), images) ? path : QString();
    }
    QString Library(const QString& relative, std::initializer_list<const char*> names) {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        return libuitest::WriteLibrary(path, libuitest::Named(names)) ? path : QString();
    }
    // Selects a path in the tree and lets the delayed fill happen.
    void Show(const QString& relative) {
        bar->Tree()->SelectPath(relative.isEmpty() ? root : Path(relative), false);
        Tick(6);
    }
};

// The program's own librarian (the frame's dock) showing a library of the librarian's root,
// written first with these cursors; null when the frame has no librarian.
inline CLibraryBar* ShowLibraryInFrame(libuitest::LibrarySandbox& box, const QString& library,
                                       std::initializer_list<const char*> names) {
    auto* bar = dynamic_cast<CLibraryBar*>(box.Frame().LibrarianBar());
    if (!bar || !libuitest::WriteLibrary(library, libuitest::Named(names))) return nullptr;
    bar->show();
    box.Frame().onCommand(32993);
    bar->Tree()->SelectPath(library, false);
    bar->IdleStep();
    bar->m_reload.RequestNow();
    bar->IdleStep();
    return bar;
}

inline std::vector<std::string> CursorNames(const CIconListBox& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetGroup(i)->m_strName);
    return names;
}

}  // namespace libtest
