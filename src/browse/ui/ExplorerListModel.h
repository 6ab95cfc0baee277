#pragma once
// The thumbnail list's items: one CExplorerElement per row, texts by column and pictures
// (tiles or own icons) answered on request.

#include <QAbstractTableModel>
#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "browse/ExplorerColumns.h"
#include "browse/ExplorerFill.h"

class CExplorerListModel : public QAbstractTableModel {
public:
    static constexpr int TileRole = Qt::UserRole + 1;
    static constexpr int DropHighlightRole = Qt::UserRole + 2;

    explicit CExplorerListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edited name goes to the rename handler (the owner renames the file).
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    std::function<bool(int row, const QString& name)> renameHandler;
    // Tool tips are the items' info tips while on.
    bool m_bShowInfoTips = true;
    // The info tip of an item when set (search results), else the explorer's.
    std::function<QString(const CExplorerElement&)> infoTip;
    // The tiles' kind marks (IconOverlayType).
    int m_nOverlayType = 2;

    void SetFlavour(const ExplorerListFlavour& flavour);
    const ExplorerListFlavour& Flavour() const { return m_flavour; }
    void SetViewMode(int mode);

    void Reset(ExplorerElementList elements);
    // Takes the elements out (the model is empty afterwards).
    ExplorerElementList TakeAll();
    CExplorerElement* Element(int row) const;
    uint64_t IdOf(int row) const;
    int RowOfId(uint64_t id) const;
    // Replaces the thumbnail fields of the row's element by those of the built copy.
    void ApplyThumbnail(int row, CExplorerElement& built);
    void RemoveRow(int row);
    // Rows first to last (inclusive) in one removal.
    void RemoveRowRange(int first, int last);
    // A row's element read again (a new id: thumbnails of the old one are not taken) or a new
    // row at the end; the other rows, their selection and an edit in progress stay.
    void ReplaceRow(int row, std::unique_ptr<CExplorerElement> element);
    void AppendRow(std::unique_ptr<CExplorerElement> element);
    // The row of the element with that path (case-sensitive); -1 when none.
    int RowOfPath(const std::string& path) const;
    // Sorts keeping the persistent indexes (selection, focus).
    void SortBy(int column, bool descending);
    // The row that shows the drop highlight of a drag (-1 none).
    void SetDropHighlight(int row);

private:
    struct Row {
        std::unique_ptr<CExplorerElement> element;
        uint64_t id = 0;
    };
    std::vector<Row> m_rows;
    uint64_t m_nextId = 1;
    ExplorerListFlavour m_flavour;
    int m_nViewMode = 0;
    int m_nDropHighlight = -1;
};
