#pragma once
// CFileExeDoc: the cursors of a program file (EXE, DLL, SCR, OCX, DRV, CPL). It reads them with
// the module readers, hands them to its view and writes the changed ones back: the whole module
// is rebuilt in memory through the resource update, the data that followed the image is
// appended again, and the file is replaced in one step.

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

#include "app/ShellView.h"
#include "library/ModuleCursors.h"
#include "library/ProgramCursorWriter.h"
#include "platform/Document.h"

class CFileExeView;

class CFileExeDoc : public CDocument, public CShellDocInfo {
public:
    CFileExeDoc() = default;
    ~CFileExeDoc() override;

    bool OnOpenDocument(const QString& path) override;
    void SetPathName(const QString& path, bool addToMRU = true) override;
    bool OnSaveDocument(const QString& path) override;
    bool SaveModified() override;
    bool DoFileSave() override;
    bool DoSave(const QString& name, bool replace = true) override;
    bool onCommand(int id) override;
    bool hasCommandHandler(int id) const override;
    bool IsRestrictedMode() const override { return m_nFileForm != 2; }

    // Writes the cursors of the view into the program at path (the source program rebuilt;
    // onto another path during Save As). Reports failures; false then.
    bool WriteProgramResources(const QString& path);
    void OnFileSaveAs();
    void ClearPathName();
    CFileExeView* GetView() const;

    IconGroupArray m_arCursors;  // read at open, taken over by the view
    // (id, language) of the RT_CURSOR resources the static cursors of the file use.
    std::vector<std::pair<int, int>> m_arImageIds;
    // 0 NE module, 2 PE module, 3 PE module with data after the module (after its image and the
    // COFF symbol tables MinGW leaves there)
    int m_nFileForm = 2;
    // The module is damaged or cut: some of its cursors could not be read. Its window says so;
    // writing over the file asks first.
    bool m_bReadInPart = false;
    QString m_strSourcePath;

private:
    // Why the cursors cannot be saved from the file they were read from (gone, or changed by
    // another program); empty when they can.
    QString SourceRefusal() const;
    // `path` is the file the cursors were read from (under any of its names).
    bool IsSourceFile(const QString& path) const;
    // 0 or an error code; `refusal` tells why the module could not be begun.
    int WriteImage(const QString& path, orv::UpdateRefusal& refusal);
    bool m_bSaveAs = false;
};
