#pragma once
// Helpers of the shell's tests: readable QString failures, and a fresh settings and folder
// environment per test.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <functional>
#include <map>

#include "platform/DialogGuard.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "settings/ProxySettings.h"
#include "settings/SecretStore.h"
#include "common/EventWait.h"
#include "desktop/ExternalEditors.h"
#include "common/TestSupport.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"

namespace apptest {

inline QString Q(const std::filesystem::path& p) { return orv::PathToQString(p); }

// A secret store in memory that can be switched off.
class FakeSecretStore : public CSecretStore {
public:
    bool available = true;
    std::map<QString, QString> values;
    int writes = 0;
    Result Read(const QString& key, QString& value) override {
        if (!available) return Result::unavailable;
        auto it = values.find(key);
        if (it == values.end()) return Result::notFound;
        value = it->second;
        return Result::ok;
    }
    Result Write(const QString& key, const QString& value) override {
        if (!available) return Result::unavailable;
        ++writes;
        values[key] = value;
        return Result::ok;
    }
    Result Remove(const QString& key) override {
        if (!available) return Result::unavailable;
        values.erase(key);
        return Result::ok;
    }
};

// Settings files, documents and cache folders of one test, and a clean slate of the globals.
class SettingsSandbox {
public:
    orvtest::TempDir dir;
    FakeSecretStore secrets;
    SettingsSandbox() {
        SetProfileFilesForTesting(AppIni(), MakerIni());
        Reset();
    }
    ~SettingsSandbox() {
        SetProfileFilesForTesting({}, {});
        ResetProxyPassword();  // the password lookup must not keep this sandbox's secret store
    }
    QString AppIni() const { return Q(dir / "Orvanet.ini"); }
    QString MakerIni() const { return Q(dir / "Vantrel.ini"); }
    QString Documents() const { return Q(dir / "docs"); }
    SettingsEnvironment Env() {
        SettingsEnvironment env;
        env.app = &GetAppProfile();
        env.maker = &GetMakerProfile();
        env.secrets = &secrets;
        env.documentsFolder = Documents();
        env.cacheFolder = Q(dir / "cache");
        env.programFolder = Q(dir / "bin") + "/";
        return env;
    }
    // A new start: the profile files are opened afresh, the globals start from their defaults.
    void Reset() {
        SetProfileFilesForTesting(AppIni(), MakerIni());
        g_settings = CAppSettings();
        g_bSettingsLoaded = false;
        ResetAppGlobals();
        ResetProxyPassword();
    }
};

}  // namespace apptest

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QImage>
#include <QMdiArea>
#include <QMenuBar>
#include <QTest>
#include <algorithm>
#include <vector>

#include "app/AppPrompts.h"
#include "app/DocTemplates.h"
#include "app/FrameKeys.h"
#include "app/Heartbeat.h"
#include "app/NewProjectHooks.h"
#include "app/MainFrame.h"
#include "bars/MenuBar.h"
#include "platform/CommandRouter.h"
#include "app/OrvanetApp.h"
#include "app/VantrelMDI.h"
#include "browse/ui/DownloadDialogs.h"
#include "cursor/CursorHooks.h"
#include "browse/ui/ExplorerView.h"
#include "browse/ui/SearchDialogs.h"
#include "browse/ui/SearchView.h"
#include "imagedoc/ImageDocKinds.h"
#include "imagedoc/core/ImageObjectReader.h"
#include "preferences/PrefsSheet.h"
#include "platform/DocManager.h"
#include "platform/Document.h"
#include "ui/MessageBox.h"
#include "util/TempFiles.h"

namespace apptest {

// Prompts answered by the test; every question is recorded.
class ScriptedPrompts : public CAppPrompts {
public:
    QStringList messages;
    QList<uint32_t> messageFlags;  // the flags of each message, in turn
    QStringList asked;  // "save:<path>", "notfound:<path>", "type", "transfer"
    int saveAnswer = kIdNo;
    int notFoundAnswer = kIdCancel;
    bool typeAnswer = true;
    int typeChoice = 0;
    bool transferAnswer = true;
    int transferAction = 1;
    std::function<bool(const QString& url, const QString& file)> download;
    QStringList downloads;
    QStringList external;
    QString saveAsAnswer;  // empty: Save As is cancelled
    int overwriteAnswer = kIdCancel;  // No would ask for another name again
    bool SaveCursorAs(QString& path, uint32_t, uint32_t, const QString&) override {
        asked << "saveas:" + path;
        if (saveAsAnswer.isEmpty()) return false;
        path = saveAsAnswer;
        return true;
    }
    int OverwriteCursor(const QString& path, const QString&, const QString&) override {
        asked << "overwrite:" + path;
        return overwriteAnswer;
    }
    int messageYesNoAnswer = kIdNo;  // the answer to Yes / No questions
    int Message(const QString& text, uint32_t flags) override {
        messages << text;
        messageFlags << flags;
        return (flags & 0x0F) == 4 ? messageYesNoAnswer : kIdOk;
    }
    int SaveChanges(const QString& path) override {
        asked << "save:" + path;
        return saveAnswer;
    }
    int FileNotFound(const QString& path, bool) override {
        asked << "notfound:" + path;
        return notFoundAnswer;
    }
    bool AskCursorType(int& type, bool&) override {
        asked << "type";
        type = typeChoice;
        return typeAnswer;
    }
    bool TransferOptions(bool, int& action, bool&) override {
        asked << "transfer";
        action = transferAction;
        return transferAnswer;
    }
    bool Download(const QString& url, const QString& file) override {
        downloads << url;
        return download ? download(url, file) : false;
    }
    QStringList openFilesAnswer;  // the files an open dialog gives (empty: cancelled)
    QStringList OpenFiles(const QString& title, const QString& folder, const QString&, int*) override {
        asked << "open:" + title + "|" + folder;
        return openFilesAnswer;
    }
    bool realOpener = false;  // hand what is opened outside to the desktop, as the program does
    bool OpenExternally(const QString& target) override {
        external << target;
        return realOpener ? CAppPrompts::OpenExternally(target) : true;
    }
};

// The scripted prompts with the program's own cursor save dialog.
struct RealCursorSaveDialog : ScriptedPrompts {
    bool SaveCursorAs(QString& path, uint32_t caption, uint32_t filter, const QString& ext) override {
        return CAppPrompts::SaveCursorAs(path, caption, filter, ext);
    }
};

// Throws the posted deletions of closed documents and frames away, those put off by a nested
// loop that has returned included.
inline void FlushDeletes() {
    PostPutOffDeletions();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the program's main() registers of the rooms above the shell, which every start reaches.
inline void RegisterProgramFeatures() {
    RegisterExplorerKind();
    RegisterSearchKind();
    RegisterSearchCommands();
    RegisterDownloadDialogs();
    RegisterImageDocumentKinds();
    RegisterImageObjectReader();
    RegisterPreferencesCommand();
}

// The windows and questions a test registers while a sandbox lives (the editor's cursor windows,
// the library windows, new-project dialogs) go with it: the tests after it, in the same process,
// meet the kinds they would meet alone.
class RegistrationsKept {
public:
    RegistrationsKept() : m_hooks(GetNewProjectDialogHooks()) {
        for (int k = 0; k < kTemplateCount; ++k) {
            m_registered[k] = IsDocumentKindRegistered(k);
            m_keys[k] = CFrameKeys::WindowOnlyKeys(TemplateResourceId(k));
        }
    }
    ~RegistrationsKept() {
        const bool editorRegistered = !m_registered[kTplStaticCursor] && IsDocumentKindRegistered(kTplStaticCursor);
        for (int k = 0; k < kTemplateCount; ++k) {
            if (!m_registered[k] && IsDocumentKindRegistered(k)) RegisterDocumentKind(k, {});
            CFrameKeys::SetWindowOnlyKeys(TemplateResourceId(k), m_keys[k]);
        }
        SetNewProjectDialogHooks(m_hooks);
        if (editorRegistered) orv::SetCursorHooks({});
    }
    RegistrationsKept(const RegistrationsKept&) = delete;
    RegistrationsKept& operator=(const RegistrationsKept&) = delete;

private:
    NewProjectDialogHooks m_hooks;
    bool m_registered[kTemplateCount] = {};
    std::vector<std::pair<QString, int>> m_keys[kTemplateCount];
};

// A whole program start in private folders: settings, temporary folder, socket, documents.
class AppSandbox : public SettingsSandbox {
public:
    RegistrationsKept registrations;
    ScriptedPrompts prompts;
    time_t now = 1000000;
    bool greetUser = false;  // the start's notices and welcome, as the program shows them
    std::unique_ptr<COrvanetApp> app;

    AppSandbox() {
        QDir().mkpath(Q(dir / "tmp"));
        QFile::setPermissions(Q(dir / "tmp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        orv::SetTempFolder(orv::ToStdString(Q(dir / "tmp")));
        SetPrompts(&prompts);
        // Message boxes of the documents are recorded like the shell's messages (Yes/No: No).
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t style) {
            prompts.messages << text;
            prompts.messageFlags << style;
            return (style & 0x0F) == MB_YESNO ? kIdNo : kIdOk;
        });
        ResetHeartbeatGlobals();
        CVantrelMDI::ResetCreationCounter();
    }
    // The same message boxes, but Yes to writing over a file another program changed (a test
    // that empties a file outside to show that a save writes it whole).
    void AnswerYesToChangedFiles() {
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t style) {
            prompts.messages << text;
            prompts.messageFlags << style;
            if (text.contains(QStringLiteral("changed by another program"))) return kIdYes;
            return (style & 0x0F) == MB_YESNO ? kIdNo : kIdOk;
        });
    }
    ~AppSandbox() {
        Stop();
        SetPrompts(nullptr);
        SetMessageBoxHook({});
        orv::SetTempFolder({});
    }
    COrvanetApp::Options Options() {
        COrvanetApp::Options o;
        o.socketPath = Socket();
        o.secrets = &secrets;
        o.programFolder = Q(dir / "bin");
        o.dataFolder = Q(dir / "data");
        o.documentsFolder = Documents();
        o.cacheFolder = Q(dir / "cache");
        o.clock = [this] { return now; };
        o.startTimer = false;
        o.greetUser = greetUser;
        return o;
    }
    QString Socket() const { return Q(dir / "VTOrvanetClass"); }
    // The profile's folder where a save keeps its copies when the file's folder takes none, given
    // to the user a test saves as, as a user's profile is theirs (a file of its own in it keeps
    // this run, as root, from removing it between the saves).
    void GiveSavesFolderTo(uid_t uid, gid_t gid) {
        const std::filesystem::path notes = orv::QStringToPath(QFileInfo(AppIni()).absolutePath()) / "saving";
        std::filesystem::create_directories(notes);
        EXPECT_EQ(::chown(notes.c_str(), uid, gid), 0);
        orvtest::WriteText(notes / "the user's", "");
    }
    // Starts the program with these arguments (a first start asks no project question).
    bool Start(const QStringList& args = {}) {
        Reset();
        ResetHeartbeatGlobals();
        RegisterProgramFeatures();
        app = std::make_unique<COrvanetApp>(Options());
        return app->InitInstance(args);
    }
    // Starts the program as a user who turned off the new project at start-up.
    bool StartWithoutNewProject() {
        {
            CProfileStore store(AppIni());
            store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
        }
        return Start();
    }
    // Starts the program as a user who is there to be told things and has seen the start's
    // notices (none of them is shown).
    bool StartWithUserWhoSawTheNotices() {
        greetUser = true;
        {
            CProfileStore store(AppIni());
            for (const char* notice : {"ShowSplashScreen", "ShowWarnComponents", "ShowWarnTypes", "ShowWelcome"})
                store.WriteProfileInt("prefs", notice, 0);
        }
        return StartWithoutNewProject();
    }
    void Stop() {
        if (!app) return;
        app->ExitInstance();
        app.reset();
        FlushDeletes();
    }
    CMainFrame& Frame() { return *app->MainFrame(); }
    std::vector<CDocument*> DocsAt(int position) {
        std::vector<CDocument*> docs;
        for (CDocument* d : app->DocManager().GetTemplate(position)->GetDocuments()) docs.push_back(d);
        return docs;
    }
    int OpenCount() {
        int n = 0;
        for (int k = 0; k < kTemplateCount; ++k) n += static_cast<int>(DocsAt(k).size());
        return n;
    }
    int PositionOf(CDocument* doc) {
        for (int k = 0; k < kTemplateCount; ++k)
            if (doc && doc->GetDocTemplate() == app->DocManager().GetTemplate(k)) return k;
        return -1;
    }
    QString File(const std::string& name, const QByteArray& bytes = "x") {
        const QString path = Q(dir / name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // A valid cursor file: a static one with two formats, or an animated one with two frames.
    QString CursorFile(const std::string& name) { return File(name, CursorBytes(name.ends_with(".ani"))); }
    static QByteArray CursorBytes(bool animated);
};

// The menu of the main frame's menu bar, as it stands for the active window, that holds a
// command, brought up to date as when it opens; null when no menu holds it.
inline QMenu* MenuHolding(CMainFrame& frame, int id) {
    std::vector<QMenu*> menus;
    for (QAction* top : frame.MenuBar()->actions())
        if (top->menu()) menus.push_back(top->menu());
    while (!menus.empty()) {
        QMenu* menu = menus.back();
        menus.pop_back();
        for (QAction* a : menu->actions()) {
            if (a->menu()) {
                menus.push_back(a->menu());
                continue;
            }
            if (a->property(CCommandRouter::kCommandIdProperty).toInt() != id) continue;
            emit menu->aboutToShow();
            return menu;
        }
    }
    return nullptr;
}

// The action of a command in the main frame's menu bar as it stands for the active window,
// brought up to date as when its menu opens; null when no menu holds it.
inline QAction* MenuAction(CMainFrame& frame, int id) {
    QMenu* menu = MenuHolding(frame, id);
    if (!menu) return nullptr;
    for (QAction* a : menu->actions())
        if (a->property(CCommandRouter::kCommandIdProperty).toInt() == id) return a;
    return nullptr;
}

// The text of a command's item in the menu bar, as its menu shows it, and whether it is enabled;
// an empty text when no menu holds it.
inline std::pair<QString, bool> MenuItemState(CMainFrame& frame, int id) {
    const QAction* a = MenuAction(frame, id);
    return a ? std::pair{a->text(), a->isEnabled()} : std::pair{QString(), false};
}

// Chooses a command in the active window's menu as a user would: false when no menu holds it or
// it is disabled.
inline bool ChooseMenuCommand(CMainFrame& frame, int id) {
    QAction* a = MenuAction(frame, id);
    if (!a || !a->isEnabled()) return false;
    a->trigger();
    return true;
}

// Chooses a command with the mouse as the user does: a click on the title of the menu bar's menu
// that holds it, then on its item; false when no menu holds it or it is disabled.
inline bool ClickMenuCommand(CMainFrame& frame, int id) {
    QMenuBar* bar = frame.MenuBar();
    const auto itemOf = [id](QMenu* menu) -> QAction* {
        const QList<QAction*> items = menu->actions();
        const auto it = std::find_if(items.begin(), items.end(), [id](QAction* a) {
            return a->property(CCommandRouter::kCommandIdProperty).toInt() == id;
        });
        return it == items.end() ? nullptr : *it;
    };
    for (QAction* title : bar->actions()) {
        QMenu* menu = title->menu();
        if (!menu || !itemOf(menu)) continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        if (QApplication::activePopupWidget() != menu) return false;
        QAction* item = itemOf(menu);
        if (!item || !item->isEnabled()) {
            menu->close();
            return false;
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        return true;
    }
    return false;
}

// Chooses the entry of an editable combo box's drop-down list as the user does: the list opened,
// then a click on the entry; false when the list has no such entry.
inline bool ChooseFromDropDown(QComboBox* combo, const QString& text) {
    const int row = combo->findText(text);
    if (row < 0) return false;
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    const QModelIndex index = list->model()->index(row, combo->modelColumn(), list->rootIndex());
    list->scrollTo(index);
    // A click right after the list opened is taken for the end of the click that opened it.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QPoint at = list->visualRect(index).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    return true;
}

// The next program save dialog gets each name of `typed` in turn in its name box (after
// choosing filter row `row`, 1-based, when not 0) and is accepted as by its Save button (a
// dialog that refuses a name stays open for the next one); `seen` hears the dialog's filters,
// `folder` and `proposed` the folder it shows and the name in its name box when it opens.
inline void AnswerSaveDialogInTurn(QStringList typed, int row = 0, QStringList* seen = nullptr,
                                   QString* folder = nullptr, QString* proposed = nullptr) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, typed, row, seen, folder, proposed]() mutable {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || typed.isEmpty()) return;
        const QString name = typed.takeFirst();
        if (typed.isEmpty()) {
            poll->deleteLater();
            poll->stop();
        }
        if (seen) *seen = dialog->nameFilters();
        if (folder && folder->isNull()) *folder = dialog->directory().absolutePath();
        if (proposed && proposed->isNull())
            if (auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) *proposed = box->text();
        if (row > 0) {
            const QString entry = dialog->nameFilters().value(row - 1);
            dialog->selectNameFilter(entry);
            emit dialog->filterSelected(entry);
        }
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (edit) {
            // Typing into the name box: the file the dialog had selected for the proposed name
            // is let go, as when the box has the focus.
            QApplication::setActiveWindow(dialog);
            edit->setFocus();
            for (QAbstractItemView* files : dialog->findChildren<QAbstractItemView*>())
                if (files->selectionModel()) files->selectionModel()->clearSelection();
            edit->setText(name);
        }
        // The Save button: the file dialog's own accept (virtual) checks the name.
        static_cast<QDialog*>(dialog)->accept();
    });
    poll->start(10);
}

inline void AnswerSaveDialog(const QString& typed, int row = 0, QStringList* seen = nullptr, QString* folder = nullptr,
                             QString* proposed = nullptr) {
    AnswerSaveDialogInTurn(QStringList{typed}, row, seen, folder, proposed);
}

// The default program of a MIME type as the desktop's tool (gio) reports it for these XDG
// folders.
inline QString DesktopDefaultIn(const std::filesystem::path& config, const std::filesystem::path& data,
                                const std::filesystem::path& none, const QString& mime) {
    QProcess gio;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", Q(config));
    env.insert("XDG_DATA_HOME", Q(data));
    env.insert("XDG_DATA_DIRS", Q(none));
    env.insert("XDG_CONFIG_DIRS", Q(none));
    gio.setProcessEnvironment(env);
    gio.start("gio", {"mime", mime});
    if (!gio.waitForStarted(orvtest::kEventWaitMs) || !gio.waitForFinished(orvtest::kEventWaitMs)) return QStringLiteral("<no gio>");
    const QString first = QString::fromUtf8(gio.readAllStandardOutput()).section('\n', 0, 0);
    return first.startsWith("Default application") ? first.section(": ", 1) : QString();
}

// A private desktop home: this process's XDG folders point into a temporary folder while it
// lives (the settings of the environment come back after), and the desktop's own tool answers
// from it.
class XdgSandbox {
public:
    orvtest::TempDir dir;
    std::filesystem::path config = dir / "config", data = dir / "data", none = dir / "none";
    XdgSandbox() {
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(data / "applications");
        for (const char* name : kNames) {
            m_saved.emplace(name, qgetenv(name));
            m_had.emplace(name, qEnvironmentVariableIsSet(name));
        }
        qputenv("XDG_CONFIG_HOME", Q(config).toLocal8Bit());
        qputenv("XDG_DATA_HOME", Q(data).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", Q(SystemMimeOnly()).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", Q(none).toLocal8Bit());
    }
    ~XdgSandbox() {
        for (const char* name : kNames) {
            if (m_had[name]) qputenv(name, m_saved[name]);
            else qunsetenv(name);
        }
    }
    XdgSandbox(const XdgSandbox&) = delete;
    XdgSandbox& operator=(const XdgSandbox&) = delete;
    QString DesktopDefault(const QString& mime) const;

private:
    static constexpr const char* kNames[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"};
    // A data folder where the system's MIME database stays visible and its applications do not.
    // One for the whole test program: the MIME database keeps using the folder it found for a
    // while after the sandbox is gone.
    static std::filesystem::path SystemMimeOnly() {
        static const orvtest::TempDir dir;
        static const std::filesystem::path share = [] {
            std::filesystem::create_directories(dir / "share");
            std::error_code ec;
            std::filesystem::create_directory_symlink("/usr/share/mime", dir / "share" / "mime", ec);
            return dir / "share";
        }();
        return share;
    }
    std::map<std::string, QByteArray> m_saved;
    std::map<std::string, bool> m_had;
};

inline QString XdgSandbox::DesktopDefault(const QString& mime) const { return DesktopDefaultIn(config, data, none, mime); }

// A program that notes the arguments of each start (one a line) in a file beside it, for tests of
// which program a command starts and with what.
class StartRecorder {
public:
    std::filesystem::path program, record;
    StartRecorder(const std::filesystem::path& folder, const std::string& name)
        : program(folder / name), record(folder / (name + ".started")) {
        std::filesystem::create_directories(folder);
        orvtest::WriteText(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.string() + ".part' && mv '" +
                                        record.string() + ".part' '" + record.string() + "'\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    // The arguments of the next start, waited for and taken; empty when it never starts.
    QStringList Next() {
        if (!QTest::qWaitFor([&] { return std::filesystem::exists(record); }, orvtest::kEventWaitMs)) return {};
        QFile file(Q(record));
        file.open(QIODevice::ReadOnly);
        const QStringList args = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        file.close();
        std::filesystem::remove(record);
        return args;
    }
    bool Started() const { return std::filesystem::exists(record); }
};

// Open With's editors for a test: "The GIMP", a recorder, is the one editor the program lists,
// and "Aardvark Paint", another recorder, is a desktop application for pictures, which no Open
// With list offers. The program's lists come back when it goes.
class RecordedEditors {
public:
    XdgSandbox xdg;
    StartRecorder gimp{xdg.dir / "bin", "gimp"}, other{xdg.dir / "bin", "aardvark"};
    RecordedEditors() {
        orvtest::WriteText(xdg.data / "applications" / "aardvark.desktop",
                           "[Desktop Entry]\nType=Application\nName=Aardvark Paint\nExec=" + other.program.string() +
                               " %f\nMimeType=image/png;\n");
        List(true);
    }
    ~RecordedEditors() {
        g_astrEditorPaths = m_paths;
        g_astrEditorNames = m_names;
    }
    RecordedEditors(const RecordedEditors&) = delete;
    RecordedEditors& operator=(const RecordedEditors&) = delete;
    // The GIMP listed, or no editor at all.
    void List(bool any) {
        g_astrEditorPaths = any ? QStringList{Q(gimp.program)} : QStringList{};
        g_astrEditorNames = any ? QStringList{QStringLiteral("The GIMP")} : QStringList{};
    }
    // With no editor listed, `press` starts nothing: pressed again with The GIMP listed, it starts
    // The GIMP on the file once, and a start that should not have been would have come first.
    bool NothingStartsWithoutEditors(const std::function<void()>& press, const QString& file) {
        List(false);
        press();
        List(true);
        press();
        return gimp.Next() == QStringList{file} && !gimp.Started() && !other.Started();
    }

private:
    QStringList m_paths = g_astrEditorPaths, m_names = g_astrEditorNames;
};

}  // namespace apptest
