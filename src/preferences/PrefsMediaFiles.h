#pragma once
// The File Associations page of the Preferences: the media types with their current
// association (check list), the details of the selected ones and the buttons that associate or
// restore them and change their viewer, editor and icon. It edits copies; the Preferences
// command writes them on OK.

#include "desktop/MediaTypes.h"
#include "desktop/ProgramChooser.h"
#include "ui/VtPropertySheet.h"

#include <QIcon>

#include <memory>
#include <vector>

class QListWidget;

class CPropPageMediaFiles : public CVtPropertyPage {
    Q_OBJECT
public:
    CPropPageMediaFiles();

    // The copies the Preferences command hands in and takes back.
    std::vector<CMediaType> m_arrMediaTypes;
    // The desktop's programs, read on first need.
    std::vector<std::unique_ptr<CProgramEntry>> m_arrPrograms;
    QIcon m_hTypeIcon;

    // The list's caret when the page last saved its data.
    static int s_nLastMediaTypeIndex;
    // A program handed from the viewer chooser to the icon chooser.
    static QString s_strIconSource;

    void UpdateDetails();
    void StoreViewerCommand();
    void StoreEditorCommand();
    void OnSelectAll();
    void OnAssociateRestore();
    void OnChangeViewer() { ChangeProgram(false); }
    void OnChangeEditor() { ChangeProgram(true); }
    void OnChangeIcon();
    // The list's check box of a row: restores or associates the type.
    void ToggleRow(int row);
    // The records of the selected rows, in list order.
    std::vector<CMediaType*> SelectedTypes() const;
    QListWidget* List() const;

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChangeProgram(bool editor);
    void StoreCommand(int editId, std::string CMediaType::*field);
    void RedrawList();
    CMediaType* TypeOfRow(int row) const;
    bool m_bHooked = false;
};
