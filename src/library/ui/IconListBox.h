#pragma once
// CIconListBox: the list of cursors of a library window, a program-file window and the
// librarian. Each entry owns one CIconGroup; the list shows it as a thumbnail of one chosen
// format in a grid of columns (16, 32 or 48 pixels) or as a row with every format side by side.
// Clicks follow the program's own selection rules (a press on a selection keeps it until the
// release); keys and double clicks go to the owner as commands.

#include <QAbstractListModel>
#include <QListView>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "library/ModuleCursors.h"
#include "ui/DragRecord.h"

class CIconGroup;
class CIconImage;
class CursorImageSource;

// The groups of one list, in list order.
class CIconListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    CIconGroup* Group(int row) const;
    void Insert(int row, std::unique_ptr<CIconGroup> group);
    std::unique_ptr<CIconGroup> Take(int row);
    void Reset(std::vector<std::unique_ptr<CIconGroup>> groups);
    std::vector<std::unique_ptr<CIconGroup>> TakeAll();
    void Changed(int row);

private:
    std::vector<std::unique_ptr<CIconGroup>> m_groups;
};

class CIconListBox : public QListView, public CDropTarget {
public:
    enum Owner { kOwnerNone, kOwnerLibraryView, kOwnerProgramView, kOwnerLibrarian };

    CIconListBox(QWidget* parent, Owner owner);
    ~CIconListBox() override;

    // Display choices; Create applies them (a view mode of -1 keeps the current one).
    int m_nViewMode = 1;     // 0: 16x16 grid, 1: 32x32, 2: 48x48, 3: all formats in a row
    int m_nColorClass = 1;   // 0 monochrome, 1 16 colours, 2 256 colours, 3 true colours
    bool m_bShowInfo = true;
    bool m_bProgramFile = false;  // captions "Cursor %d" with the resource name
    void Create(int viewMode);

    // The owner's commands (keys of the list) and its open action (double click, Enter).
    std::function<void(int id)> m_fnCommand;
    std::function<void(bool shift)> m_fnOpen;
    // The owner's import of a drop on this list (set by library windows, which take drops).
    std::function<bool()> m_fnReceiveDrop;
    // Writes the cursors at the indices as one library file (owners that are not library windows).
    std::function<bool(const QString& path, const std::vector<int>& indices)> m_fnWriteLibrary;

    uint32_t identify(int message) const override;
    // Files or cursors dropped here by the program's own drags go to the owning library window.
    bool ReceiveDrop() override;

    int GetCount() const;
    CIconGroup* GetGroup(int index) const;
    // A copy of the group, selected; inserted at *position (which then grows) or appended and
    // scrolled to when position is null or -1.
    void AddIconImageItem(const CIconGroup& group, int* position);
    // The same with a new group made from a cursor document's formats; nothing when it has none.
    void AddCursorObjectItem(const CursorImageSource* document, int* position);
    void InsertGroup(int index, std::unique_ptr<CIconGroup> group);
    std::unique_ptr<CIconGroup> TakeGroup(int index);
    void DeleteItem(int index);
    // Takes every group of the array (emptied), selects the first; returns the count.
    int FillFromArray(IconGroupArray& array);
    int LoadFromFile(const std::filesystem::path& path);
    // Every group in list order, taken out of the list (for a refill).
    std::vector<std::unique_ptr<CIconGroup>> TakeAllGroups();
    CIconGroup* FindItemByKey(int key, int* index = nullptr) const;
    // The name the list shows for a group in the given row: its own name, or in a program file
    // its place ("Cursor 4") and resource name.
    QString ItemName(const CIconGroup& group, int row) const;
    void UpdateItemImage(int key, const CursorImageSource* document);
    // Tells the list that a group changed (name or images): repaints it.
    void ItemChanged(int index);
    int ItemFromPoint(const QPoint& point) const;
    void RedrawItem(int index, bool highlight);

    std::vector<int> GetSelectedIndices() const;
    int GetSelCount() const;
    bool GetSel(int index) const;
    void SetSel(int index, bool select);
    void SelItemRange(bool select, int first, int last);
    void SelectAll();
    void DeselectAll();
    int GetCaretIndex() const;
    void SetCaretIndex(int index);
    void SetTopIndex(int index);

    // Paints the image at (x, y), w x h, into an RGB32 or ARGB32 picture through the core's
    // drawing (mask and image, or alpha); a dimmed image is blended at low opacity.
    static void DrawIconImage(QImage& dc, CIconImage& image, int x, int y, int w, int h, bool dimmed = false);

    // Item size by view mode, labels and group (rows: from the group's formats).
    static QSize MeasureItem(int viewMode, bool showInfo, const CIconGroup* group);

    int DropHighlight() const { return m_nDropHighlight; }
    int Anchor() const { return m_nAnchor; }
    // 0 idle, 1 pressed on a selected entry, 2 dragging.
    int PressState() const { return m_nPressState; }

    // The drag of the selection to other windows: the target under a screen point (and the
    // record's target fields set for it), and the drop there.
    bool FindDropTarget(const QPoint& globalPos);
    void DropSelection();
    static PackedDib DropPicture(const CIconGroup& group);
    // Writes the selected cursors into the folder, as separate files or grouped in one library,
    // as the add (into the librarian) or export dialog says; false when nothing was written. Each
    // cursor that could not be written is named with the system's reason.
    bool SaveSelectionAs(bool intoLibrarian, const QString& folder);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // The librarian's list shows its pop-up; the windows' lists leave it to their view.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CIconListDelegate;
    // The cell grid's scroll bar: shown only when the cells do not fit beside each other, so
    // that a column holds every cell the list's height holds.
    void FitGridScrollBar();
    void AddGroupItem(std::unique_ptr<CIconGroup> group, int* position);
    void BeginDrag();
    void TrackDrag(const QPoint& globalPos);
    void EndDrag(bool drop);
    // Watches the whole program while a drag runs: whatever ends it (a release anywhere, Escape,
    // another press, the grab or the program's activation lost) ends the drag and its grab.
    bool WatchDragEvent(QObject* receiver, QEvent* event);
    void UpdateDragCursor();
    void OnDragTimer();
    void ShowDropMark(CIconListBox* list, int index);
    // Tab and Space: the focus goes to the librarian when it is shown; false when it is not.
    bool FocusLibrarian();
    CIconListModel* m_pModel;
    Owner m_owner;
    int m_nDropHighlight = -1;
    int m_nAnchor = -1;
    int m_nPressState = 0;
    bool m_bCtrlClickSelected = false;
    std::vector<int> m_pressSnapshot;
    QPoint m_ptPress;
    QTimer m_dragTimer;
    std::unique_ptr<QObject> m_pDragWatch;
};
