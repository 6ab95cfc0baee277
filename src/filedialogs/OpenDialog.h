#pragma once
// The program's open dialogs: a file dialog (Qt's own, not the desktop's, so that a panel can sit
// beside it) with the preview panel on its right. The panel shows the picture of the selected
// image file, scaled into it, with its size, colour depth and file size, or the cursors or icons
// of a cursor, icon, library or program file with their count; several selected files show
// "Several Files Selected". A preview is loaded only once the selection has been quiet for
// 200 ms, tested every 100 ms, so scrolling through a folder loads nothing.

#include <QFileDialog>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CIconGroup;
class QCheckBox;
class QLabel;
class QListWidget;
class QStackedWidget;
class QTimer;

// A picture read for the preview and fitted into a box (aspect kept, never above the box).
struct PreviewPicture {
    QImage fitted;  // null when the file gave no picture
    int width = 0;
    int height = 0;
    int bitCount = 0;
};
PreviewPicture LoadPreviewPicture(const QString& path, QSize box);

class COpenPreviewPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 100;
    static constexpr int kQuietMs = 200;
    enum class Shows { nothing, loading, several, picture, list, noPreview };

    explicit COpenPreviewPanel(QWidget* parent = nullptr);
    ~COpenPreviewPanel() override;

    // The dialog's file-name box and folder after a change of the selection. A text holding a
    // double quote names several files.
    void SelectionChanged(const QString& selection, const QString& folder);
    // The timer's tick: asks for the preview once the selection has been quiet long enough.
    void Tick();
    // Loads and shows the preview of the current file (nothing while the preview is off).
    void Refresh();
    // Show Preview (the setting OpenDlgShowPreview follows it).
    void SetShowPreview(bool on);
    bool IsShowPreviewOn() const;

    // What the panel shows now, its two text lines and the list's count.
    Shows Showing() const { return m_shows; }
    QString NameText() const;
    QString InfoText() const;
    int ListCount() const;
    QString CurrentFile() const { return m_strCurrentFile; }
    bool RefreshPending() const { return m_nTimerState == 2; }

    // Milliseconds of a steady clock (tests drive it).
    std::function<qint64()> m_clock;

protected:
    // With the preview off its place keeps a rounded frame.
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintArea();
    void ShowList(bool list);
    void ClearPreview();
    void FillList(std::vector<std::unique_ptr<CIconGroup>> groups, const QString& countText);

    QCheckBox* m_pCheck = nullptr;         // 5112
    QStackedWidget* m_pStack = nullptr;
    QWidget* m_pArea = nullptr;            // 5541
    QListWidget* m_pList = nullptr;        // 5382
    QLabel* m_pName = nullptr;             // 5543
    QLabel* m_pInfo = nullptr;             // 5544
    QTimer* m_pTimer = nullptr;
    std::vector<std::unique_ptr<CIconGroup>> m_groups;  // the list's items
    PreviewPicture m_picture;
    QString m_strCurrentFile;
    QString m_strCurrentFolder;
    int m_nCategory = 0;
    int m_nTimerState = 0;  // 0 nothing selected yet, 2 a change waits, 1 asked for
    qint64 m_nLastChange = 0;
    bool m_bSeveral = false;
    Shows m_shows = Shows::nothing;
};

// A typed name of File > Open: a missing file without an extension, or with one longer than
// four characters, becomes a static cursor's name (".cur" appended); others stay as typed.
QString CompleteNewCursorName(const QString& path);
// Whether File > Open takes a typed name that names no file: a .cur or .ani name in an existing
// folder, which opening then offers to create as a new cursor.
bool IsNewCursorName(const QString& path);

// A full path typed into a file dialog's name box selects in the file list, as it is typed, each
// folder along it; the list can keep one of them (the folder shown, or one the dialog is still
// reading) selected, and the dialog would then take that folder for the typed file: it would open
// the folder, empty the name box and stay. Called as the dialog takes the name, this lets go of
// the folders selected along the typed path, so the file typed is the one taken.
void ReleaseFoldersAlongTypedPath(QFileDialog& dialog);

// From then on, for the application's whole run: Return or Enter in the name box of any file
// dialog, the plain ones other windows open included, first lets go of those folders.
void KeepTypedPathsInFileDialogs();

// The open dialog; with m_bNewCursorNames it also takes the typed name of a missing cursor file
// (completed as above), which NewCursorName() then gives, and refuses other missing names as
// the dialog always does.
class COpenFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    bool m_bNewCursorNames = false;
    QString NewCursorName() const { return m_strNewCursorName; }
    void accept() override;

private:
    QString m_strNewCursorName;
};

// The non-native file dialog with the panel beside its controls (the panel is a child of the
// dialog; null when the dialog's layout is not the expected grid). Several files may be chosen
// when `multi`.

COpenFileDialog* CreateOpenFileDialog(QWidget* owner, const QString& title, const QString& folder,
                                  const QString& qtFilter, bool multi, COpenPreviewPanel** panel = nullptr);
// Runs it; the chosen files (empty when cancelled). `typeIndex` (1-based, in and out) is the
// filter entry. The setting OpenDlgShowPreview is kept on OK. `newCursorNames`: see
// COpenFileDialog.
QStringList RunOpenFileDialog(QWidget* owner, const QString& title, const QString& folder, const QString& qtFilter,
                              bool multi, int* typeIndex = nullptr, QString* endFolder = nullptr,
                              bool newCursorNames = false);
