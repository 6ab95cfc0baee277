#pragma once
// The read-only property sheets of a cursor project: "Static Cursor Properties" (general page
// 1340 and current-format page 1341) and "Animated Cursor Properties" (page 1512).

#include <QStringList>

#include <memory>
#include <vector>

#include "ui/VtPropertySheet.h"

class CCursorDoc;
class CCursorObject;

namespace editor {

// "Frame %2d:  %3d Jiffies   (%d ms)" for frame `number` (from 1) of `rate` jiffies.
QString FrameDurationLine(int number, int rate);
// "%d Jiffies (%d.%03d seconds)" for the sum of the rates.
QString TotalDurationText(const std::vector<int>& rates);
// File name, folder with a final separator, and size of a document's file; "<untitled>" and
// "<undefined>" without a path.
void FileTexts(const QString& path, QString& name, QString& location, QString& size);

}  // namespace editor

// One page whose statics show texts set by the caller (id, text) and whose list shows lines.
class CCursorPropertyPage : public CVtPropertyPage {
    Q_OBJECT
public:
    CCursorPropertyPage(const orv::ui::DialogTemplate& tpl, int listId);
    std::vector<std::pair<int, QString>> m_texts;
    QStringList m_lines;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnSetActive() override;

private:
    int m_nListId;
};

// The sheet: no Cancel, no Apply, OK alone at the right.
class CCursorPropertySheet : public CVtPropertySheet {
    Q_OBJECT
public:
    CCursorPropertySheet(const CCursorDoc& doc, const CCursorObject* current, QWidget* parent = nullptr);
    ~CCursorPropertySheet() override;
    CCursorPropertyPage* Page(int index) const { return m_pages[static_cast<size_t>(index)].get(); }

protected:
    bool OnInitDialog() override;

private:
    std::vector<std::unique_ptr<CCursorPropertyPage>> m_pages;
};
