#pragma once
// The computer search: its find dialog (1364), its progress dialog (1289), which runs the walker
// on a worker thread and polls it on a timer (no nested event loop of its own beyond the modal
// dialog), and the command that ties them to the results window.

#include <QDateEdit>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

#include "browse/FileSearch.h"
#include "ui/VtDialog.h"

class QTimer;

// Criteria that last until the program ends (the name, folder and kind live in g_settings).
struct ComputerSearchMemory {
    int subfolders = 1;
    int dateOn = 0;
    std::time_t dateFrom = 0;
    std::time_t dateTo = 0;
    int sizeOn = 0;
    int sizeMode = 0;
    int sizeKB = 0;
};
extern ComputerSearchMemory g_computerSearch;
// A look-in folder another window sets just before the command; taken once.
extern QString g_strSearchFolderOnce;

class CDialFindOnComputer : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialFindOnComputer(QWidget* parent = nullptr);
    QString m_strText;
    QString m_strFolder;
    int m_nType = 0;
    ComputerSearchMemory m_memory;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCommand(int id, int code, QWidget* control) override;

private:
    void EnableCriteria();
    // Date pickers over the template's places; made again for each run of the dialog.
    QPointer<QDateEdit> m_pFrom;
    QPointer<QDateEdit> m_pTo;
};

// The progress of a search (1289 for the computer, 1288 for the librarian): the worker runs the
// walker; the dialog reads the state every 5 ms and closes when the worker has finished.
class CDialSearching : public CVtDialog {
    Q_OBJECT
public:
    CDialSearching(const orv::ui::DialogTemplate& tpl, QWidget* parent);
    ~CDialSearching() override;
    // Runs the search modally; the state holds the results when it returns.
    void Run(std::function<void(CSearchState&)> walker);
    CSearchState& State() { return m_state; }
    // One poll of the worker (the timer's step).
    void OnTick();

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    // Asks with the worker held; the answer that stops it (Yes when stopOnYes) stops it at once.
    bool AskPaused(uint32_t id, bool stopOnYes);
    CSearchState m_state;
    std::function<void(CSearchState&)> m_walker;
    std::thread m_worker;
    QTimer* m_pTimer;
    bool m_bRangeSet = false;
    bool m_bAskAt1000 = true;
    bool m_bAsking = false;
};

class CDialSearchingComputer : public CDialSearching {
    Q_OBJECT
public:
    explicit CDialSearchingComputer(QWidget* parent = nullptr);
};

class CDialSearchingLibrarian : public CDialSearching {
    Q_OBJECT
public:
    explicit CDialSearchingLibrarian(QWidget* parent = nullptr);
};

// The librarian search's criteria, kept until the program ends.
struct LibrarianSearchMemory {
    QString name, author, keyword, description;
    int type = 0;
    int subfolders = 1;
};
extern LibrarianSearchMemory g_librarianSearch;

class CDialFindInLibrarian : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialFindInLibrarian(QWidget* parent = nullptr);
    LibrarianSearchMemory m_memory;
    QString m_strFolder;  // full path, no trailing '/'
    QString m_strRoot;    // the librarian root the folder browser starts at

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCommand(int id, int code, QWidget* control) override;
};

// Edit/Search/On the Computer: the dialog, the search, and the results window.
void OnSearchComputer(QWidget* parent);
// Edit/Search/On the Librarian: shows the librarian, asks, searches, opens the results.
void OnSearchLibrarian(QWidget* parent);

// Template 1365: the query and the engine (0-5).
class CDialFindImagesOnInternet : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialFindImagesOnInternet(QWidget* parent = nullptr);
    QString m_strQuery;
    int m_nEngine = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// Edit/Search/On the Internet: the dialog, then the search page in the desktop's browser.
void OnSearchInternet(QWidget* parent);

// Puts the three searches behind the main frame's Edit/Search commands (32922-32924, and the
// librarian's 33144 and 33145).
void RegisterSearchCommands();
