// Big folders: the File Browser, Found Items and the librarian's item list over 2,000 and 20,000
// files (half small PNG pictures, half cursors, named so that the two kinds alternate in name
// order), each operation through the window's own key or command as the user gives it:
// - Open: the folder read up to the painted tiles (the File Browser's Refresh, a new results
//   window filled on its heartbeat steps, the librarian's tree selection);
// - SelectAll: Ctrl+A on the list, beside Qt's own QListView selecting every row of a list model
//   of the same size (`vs_qlistview`, ours over the peer at 20,000);
// - ShiftEnd: Shift+End from the first file;
// - SelectByPattern: Select... with "*.cur" typed in its dialog (every other row);
// - SortByName/Type/Size/Date: the sort commands with every item selected;
// - Delete1000: Delete of 1,000 chosen items (into the trash, or the librarian's Deleted Items),
//   beside `mv` of the same files into another folder (a whole process, start-up included).
// Each row runs both sizes by turns; `ms_2000` and `ms_20000` are the medians and `ratio` the
// second over the first (the goal: at most 12; for Select All also within 2 x the peer and under
// 100 ms). The row's own time is the 20,000-item run's. Thumbnails are off (Auto Preview), so the
// worker threads do not share the machine with what is timed.
// ORV_BIGLIST_ITERATIONS sets the iterations of each row (default 5).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QListView>
#include <QStringListModel>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browse/BrowseSettings.h"
#include "browse/ui/ExplorerListModel.h"
#include "browse/ui/ExplorerView.h"
#include "browse/ui/SearchView.h"
#include "formats/ImageLoading.h"
#include "librarian/LibTreeCtrl.h"
#include "librarian/LibraryBar.h"
#include "BrowseBenchHome.h"
#include "FormatBench.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace fs = std::filesystem;

namespace {

using browsebench::PngBytes;
using browsebench::SendKey;

constexpr int kSmall = 2000;
constexpr int kBig = 20000;
constexpr int kDeleted = 1000;

int Iterations() {
    const char* text = std::getenv("ORV_BIGLIST_ITERATIONS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 5;
}

using orvbench::Median;

const fs::path& Scratch() { return orvbench::ScratchDir(); }

// Runs what the event loop has waiting: posted commands, the views' delayed layout, the paint.
void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

std::string ItemName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "item%05d.%s", i, i % 2 ? "cur" : "png");
    return name;
}

// One item file; sizes and dates differ from item to item, so that every sort moves rows.
void WriteItem(const fs::path& folder, int i) {
    const fs::path path = folder / ItemName(i);
    {
        std::ofstream out(path, std::ios::binary);
        // Nothing reads the cursors' bytes here (no thumbnails): any bytes serve.
        out << (i % 2 ? std::string(300, 'c') : PngBytes()) << std::string(size_t((i * 7919) % 257), '\0');
    }
    std::error_code ec;
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds((i * 104729) % 100000), ec);
}

void WriteItems(const fs::path& folder, int count) {
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) WriteItem(folder, i);
}

std::vector<std::string> Paths(const fs::path& folder, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back((folder / ItemName(i)).string());
    return out;
}

// Answers the next modal dialog (Select...) with the pattern.
void AnswerPatternDialog(const QString& pattern) {
    QTimer::singleShot(0, [pattern] {
        if (auto* dialog = qobject_cast<CVtDialog*>(QApplication::activeModalWidget())) {
            dialog->SetDlgItemText(5154, pattern);
            dialog->OnCommand(IDOK, BN_CLICKED, nullptr);
        }
    });
}

double Seconds(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e9;
}

double ShellSeconds(const std::string& command) {
    QElapsedTimer clock;
    clock.start();
    if (std::system(command.c_str()) != 0) return -1;
    return clock.nsecsElapsed() / 1e9;
}

// The commands of a list's window, by what they do.
struct ListCommands {
    int selectPattern, sortName, sortType, sortSize, sortDate, remove;
};

// A window with a list over `count` items; the operations return their seconds.
class ListSide {
public:
    ListSide(fs::path folder, int count) : m_folder(std::move(folder)), m_count(count) {}
    virtual ~ListSide() = default;
    virtual CExplorerListCtrl& List() = 0;
    virtual CCmdTarget& Target() = 0;
    virtual ListCommands Commands() const = 0;
    virtual double Open() = 0;
    // The files of the list's rows that Delete took away, back on the disk and in the list.
    virtual void Restore(const std::vector<std::string>& names) = 0;
    int Count() const { return m_count; }
    // The first opening of the folder, when the window saw it for the first time.
    double FirstOpen() const { return m_firstOpen; }

    QAbstractItemView* View() { return List().CurrentView(); }
    void SelectOne() {
        List().SelectRow(FirstFileRow(), true);
        View()->setFocus();
        Settle();
    }
    int FirstFileRow() {
        for (int row = 0; row < List().Model()->rowCount(); ++row)
            if (List().Model()->Element(row)->IsFile()) return row;
        return 0;
    }
    int SelectedFiles() {
        int files = 0;
        for (int row : List().SelectedRows())
            if (List().Model()->Element(row)->IsFile()) ++files;
        return files;
    }
    double SelectAll() {
        SelectOne();
        return Seconds([&] {
            SendKey(View(), Qt::Key_A, Qt::ControlModifier);
            Settle();
        });
    }
    // Shift+End from the first file: every row from there to the last.
    double ShiftEnd() {
        SelectOne();
        return Seconds([&] {
            SendKey(View(), Qt::Key_End, Qt::ShiftModifier);
            Settle();
        });
    }
    double SelectByPattern() {
        SelectOne();
        return Seconds([&] {
            AnswerPatternDialog(QStringLiteral("*.cur"));
            Target().onCommand(Commands().selectPattern);
            Settle();
        });
    }
    double Sort(int id) {
        const ListCommands c = Commands();
        Target().onCommand(id == c.sortName ? c.sortDate : c.sortName);
        SendKey(View(), Qt::Key_A, Qt::ControlModifier);
        Settle();
        return Seconds([&] {
            Target().onCommand(id);
            Settle();
        });
    }
    // Deletes the first 1,000 files in name order; `names` gets their names.
    double Delete(std::vector<std::string>& names) {
        const ListCommands c = Commands();
        Target().onCommand(c.sortDate);
        Target().onCommand(c.sortName);
        const int first = FirstFileRow();
        CExplorerListModel* model = List().Model();
        names.clear();
        for (int row = first; row < first + kDeleted; ++row) names.push_back(model->Element(row)->m_strName);
        List().SelectionModel()->select(
            QItemSelection(model->index(first, 0), model->index(first + kDeleted - 1, model->columnCount() - 1)),
            QItemSelectionModel::ClearAndSelect);
        View()->setFocus();
        Settle();
        const int before = model->rowCount();
        SetMessageBoxHook(
            [](const QString&, const QString&, uint32_t style) { return (style & 0xF) == MB_YESNO ? IDYES : IDOK; });
        const double s = Seconds([&] {
            Target().onCommand(c.remove);
            WaitForRows(before - kDeleted);
            Settle();
        });
        SetMessageBoxHook({});
        return model->rowCount() == before - kDeleted ? s : -1;
    }

protected:
    // The list applies deletions at once, except the File Browser's (its folder watch).
    virtual void WaitForRows(int) {}
    void RewriteFiles(const std::vector<std::string>& names) {
        for (const std::string& name : names) WriteItem(m_folder, std::atoi(name.c_str() + 4));
    }

    fs::path m_folder;
    int m_count;
    double m_firstOpen = 0;
};

class ExplorerSide : public ListSide {
public:
    ExplorerSide(const fs::path& folder, int count) : ListSide(folder, count) {
        WriteItems(folder, count);
        g_settings.ActualDir.clear();
        g_settings.ActualPath = QString::fromStdString(folder.string());
        m_view = std::make_unique<CExplorerView>();
        m_view->setGeometry(0, 0, 900, 600);
        m_view->show();
        QApplication::setActiveWindow(m_view.get());
        m_firstOpen = Seconds([&] {
            m_view->OnInitialUpdate();
            WaitForFill();
        });
    }
    CExplorerListCtrl& List() override { return *m_view->List(); }
    CCmdTarget& Target() override { return *m_view; }
    ListCommands Commands() const override { return {33146, 33199, 33197, 33201, 33195, 32841}; }
    double Open() override {
        return Seconds([&] {
            m_view->onCommand(33115);  // Refresh: the list is read again at the next step
            WaitForFill();
            Settle();
            (void)View()->viewport()->grab();
        });
    }
    void WaitForFill() {
        QElapsedTimer clock;
        clock.start();
        while (m_view->ShownFolder() == QStringLiteral("@") || List().Model()->rowCount() < m_count) {
            m_view->IdleStep();
            QApplication::processEvents();
            if (clock.elapsed() > 60000) {
                std::fprintf(stderr, "the File Browser shows %s with %d rows\n", qPrintable(m_view->ShownFolder()),
                             List().Model()->rowCount());
                std::abort();
            }
        }
    }
    void Restore(const std::vector<std::string>& names) override {
        RewriteFiles(names);
        fs::remove_all(Scratch() / "data" / "Trash");
        Open();
    }

protected:
    void WaitForRows(int rows) override {
        QElapsedTimer clock;
        clock.start();
        while (List().Model()->rowCount() > rows && clock.elapsed() < 600000) {
            m_view->IdleStep();
            QApplication::processEvents();
        }
    }

private:
    std::unique_ptr<CExplorerView> m_view;
};

class SearchSide : public ListSide {
public:
    SearchSide(const fs::path& folder, int count) : ListSide(folder, count) {
        WriteItems(folder, count);
        m_firstOpen = Open();
    }
    ~SearchSide() override { Close(); }
    CExplorerListCtrl& List() override { return *m_view->List(); }
    CCmdTarget& Target() override { return *m_view; }
    ListCommands Commands() const override { return {33146, 33199, 33197, 33201, 33195, 32841}; }
    // A new results window over the paths, stepped until its list is filled and painted.
    double Open() override {
        Close();
        g_bComputerSearchResults = true;
        return Seconds([&] {
            g_astrFoundFiles = Paths(m_folder, m_count);
            m_doc = new CSearchDoc;
            m_view = new CSearchView;
            m_doc->AddView(m_view);
            m_view->setGeometry(0, 0, 900, 600);
            m_view->show();
            while (List().Model()->rowCount() < m_count) {
                m_view->IdleStep();
                QApplication::processEvents();
            }
            Settle();
            (void)View()->viewport()->grab();
        });
    }
    void Restore(const std::vector<std::string>& names) override {
        RewriteFiles(names);
        fs::remove_all(Scratch() / "data" / "Trash");
        Open();
    }

private:
    void Close() {
        delete m_view;
        delete m_doc;
        m_view = nullptr;
        m_doc = nullptr;
    }
    CSearchDoc* m_doc = nullptr;
    CSearchView* m_view = nullptr;
};

class LibrarianSide : public ListSide {
public:
    LibrarianSide(const fs::path& root, int count)
        : ListSide(root / "Cursors" / ("Big" + std::to_string(count)), count), m_root(root) {
        WriteItems(m_folder, count);
        fs::create_directories(root / "Objects");
        g_strLibrarianRoot = QString::fromStdString(root.string()) + '/';
        m_host = std::make_unique<QWidget>();
        m_bar = new CLibraryBar(m_host.get());
        m_bar->resize(900, 600);
        m_host->resize(900, 600);
        m_host->show();
        // The first sight of the folder writes each new item's information file.
        m_firstOpen = Open();
    }
    CExplorerListCtrl& List() override { return *m_bar->FileList(); }
    CCmdTarget& Target() override { return *m_bar; }
    ListCommands Commands() const override { return {33148, 33200, 33198, 33202, 33196, 32842}; }
    double Open() override {
        Show(m_root / "Objects");  // away, so that the folder is read again
        return Seconds([&] {
            Show(m_folder);
            (void)View()->viewport()->grab();
        });
    }
    void Restore(const std::vector<std::string>& names) override {
        RewriteFiles(names);
        const fs::path trash = m_bar->Tree()->GetItemPath(m_bar->Tree()->TrashItem()).toStdString();
        for (const auto& entry : fs::directory_iterator(trash)) fs::remove_all(entry.path());
        Open();
    }

private:
    void Show(const fs::path& path) {
        m_bar->Tree()->SelectPath(QString::fromStdString(path.string()), false);
        m_bar->IdleStep();
        m_bar->m_reload.RequestNow();
        m_bar->IdleStep();
        Settle();
    }
    fs::path m_root;
    std::unique_ptr<QWidget> m_host;
    CLibraryBar* m_bar = nullptr;
};

// Qt's own list view over a list model of the same size: the peer of Select All.
class PeerSide {
public:
    explicit PeerSide(int count) {
        QStringList names;
        for (int i = 0; i < count; ++i) names << QString::fromStdString(ItemName(i));
        m_model.setStringList(names);
        m_view.setModel(&m_model);
        m_view.setViewMode(QListView::IconMode);
        m_view.setWrapping(true);
        m_view.setUniformItemSizes(true);
        m_view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_view.setGeometry(0, 0, 900, 600);
        m_view.show();
        Settle();
    }
    double SelectAll() {
        m_view.selectionModel()->setCurrentIndex(m_model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        m_view.setFocus();
        Settle();
        const double s = Seconds([&] {
            m_view.selectAll();
            Settle();
        });
        return m_view.selectionModel()->selectedIndexes().size() == m_model.rowCount() ? s : -1;
    }

private:
    QStringListModel m_model;
    QListView m_view;
};

enum class Kind { explorer, search, librarian };

// The windows, made once for the whole run and taken down before the application.
std::map<std::pair<Kind, int>, std::unique_ptr<ListSide>>& Sides() {
    static std::map<std::pair<Kind, int>, std::unique_ptr<ListSide>> sides;
    return sides;
}
std::map<int, std::unique_ptr<PeerSide>>& Peers() {
    static std::map<int, std::unique_ptr<PeerSide>> peers;
    return peers;
}

ListSide& Side(Kind kind, int count) {
    auto& side = Sides()[{kind, count}];
    if (!side) {
        const std::string tag = std::to_string(count);
        switch (kind) {
            case Kind::explorer:
                side = std::make_unique<ExplorerSide>(Scratch() / ("browse" + tag), count);
                break;
            case Kind::search:
                side = std::make_unique<SearchSide>(Scratch() / ("found" + tag), count);
                break;
            case Kind::librarian:
                side = std::make_unique<LibrarianSide>(Scratch() / "lib" / "Librarian", count);
                break;
        }
    }
    return *side;
}

PeerSide& Peer(int count) {
    auto& peer = Peers()[count];
    if (!peer) peer = std::make_unique<PeerSide>(count);
    return *peer;
}

enum class Op { open, selectAll, shiftEnd, selectPattern, sortName, sortType, sortSize, sortDate, remove };

void Report(benchmark::State& state, const std::vector<double>& small, const std::vector<double>& big) {
    state.counters["ms_2000"] = Median(small) * 1000;
    state.counters["ms_20000"] = Median(big) * 1000;
    state.counters["ratio"] = Median(small) > 0 ? Median(big) / Median(small) : 0;
}

void RunOp(benchmark::State& state, Kind kind, Op op) {
    std::vector<double> small, big, peerSmall, peerBig, mvSmall, mvBig;
    for (auto _ : state) {
        double bigSeconds = 0;
        for (int count : {kSmall, kBig}) {
            ListSide& side = Side(kind, count);
            const ListCommands c = side.Commands();
            double s = 0;
            bool ok = true;
            switch (op) {
                case Op::open:
                    s = side.Open();
                    break;
                case Op::selectAll:
                    s = side.SelectAll();
                    ok = side.SelectedFiles() == count;
                    (count == kSmall ? peerSmall : peerBig).push_back(Peer(count).SelectAll());
                    break;
                case Op::shiftEnd:
                    s = side.ShiftEnd();
                    ok = side.SelectedFiles() == count;
                    break;
                case Op::selectPattern:
                    s = side.SelectByPattern();
                    ok = side.SelectedFiles() == count / 2;
                    break;
                case Op::sortName:
                    s = side.Sort(c.sortName);
                    break;
                case Op::sortType:
                    s = side.Sort(c.sortType);
                    break;
                case Op::sortSize:
                    s = side.Sort(c.sortSize);
                    break;
                case Op::sortDate:
                    s = side.Sort(c.sortDate);
                    break;
                case Op::remove: {
                    // The peer: the same names moved out of a folder of the same size (a
                    // copy, so that the list's folder watch sees nothing of it).
                    const fs::path copy = Scratch() / ("peer" + std::to_string(count));
                    const fs::path away = Scratch() / "moved";
                    if (!fs::exists(copy)) WriteItems(copy, count);
                    fs::create_directories(away);
                    std::vector<std::string> names;
                    s = side.Delete(names);
                    ok = s >= 0;
                    side.Restore(names);
                    std::string files;
                    for (const std::string& name : names) files += " '" + name + "'";
                    (count == kSmall ? mvSmall : mvBig)
                        .push_back(
                            ShellSeconds("cd '" + copy.string() + "' && mv" + files + " '" + away.string() + "'"));
                    ShellSeconds("cd '" + away.string() + "' && mv" + files + " '" + copy.string() + "'");
                    break;
                }
            }
            if (!ok) state.SkipWithError("the operation did not do its work");
            (count == kSmall ? small : big).push_back(s);
            if (count == kBig) bigSeconds = s;
        }
        state.SetIterationTime(std::max(bigSeconds, 1e-9));
    }
    Report(state, small, big);
    if (op == Op::open) {
        state.counters["first_ms_2000"] = Side(kind, kSmall).FirstOpen() * 1000;
        state.counters["first_ms_20000"] = Side(kind, kBig).FirstOpen() * 1000;
    }
    if (op == Op::selectAll) {
        state.counters["qlistview_ms_2000"] = Median(peerSmall) * 1000;
        state.counters["qlistview_ms_20000"] = Median(peerBig) * 1000;
        state.counters["vs_qlistview"] = Median(peerBig) > 0 ? Median(big) / Median(peerBig) : 0;
    }
    if (op == Op::remove) {
        state.counters["mv_ms_2000"] = Median(mvSmall) * 1000;
        state.counters["mv_ms_20000"] = Median(mvBig) * 1000;
        state.counters["vs_mv"] = Median(mvBig) > 0 ? Median(big) / Median(mvBig) : 0;
    }
}

void RegisterAll() {
    const struct {
        Kind kind;
        const char* name;
    } kinds[] = {{Kind::explorer, "FileBrowser"}, {Kind::search, "FoundItems"}, {Kind::librarian, "Librarian"}};
    const struct {
        Op op;
        const char* name;
    } ops[] = {{Op::open, "Open"},
               {Op::selectAll, "SelectAll"},
               {Op::shiftEnd, "ShiftEnd"},
               {Op::selectPattern, "SelectByPattern"},
               {Op::sortName, "SortByName"},
               {Op::sortType, "SortByType"},
               {Op::sortSize, "SortBySize"},
               {Op::sortDate, "SortByDate"},
               {Op::remove, "Delete1000"}};
    for (const auto& k : kinds)
        for (const auto& o : ops)
            benchmark::RegisterBenchmark(
                (std::string("BigList") + k.name + "/" + o.name).c_str(),
                [kind = k.kind, op = o.op](benchmark::State& state) { RunOp(state, kind, op); })
                ->UseManualTime()
                ->Iterations(Iterations())
                ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    browsebench::UseScratchHome();
    QApplication app(argc, argv);
    browsebench::PrepareBrowsing();
    g_settings.LibrarianAutoPreview = 0;
    g_settings.LibrarianThumbnailSize = 0;
    g_settings.LibrarianAskDeletion = 0;
    g_settings.RebuildNewLibrarianFolders = 0;
    g_settings.LibrarianConfirmSave = 0;
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Sides().clear();
    Peers().clear();
    return 0;
}
