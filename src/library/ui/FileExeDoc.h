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
#include "platform/Document.h"

class CFileExeView;

// Error codes of the save, shown as " (error code 1NN)".
enum ProgramWriteError : int {
    kExeErrAniData = 8,
    kExeErrAddAni = 9,
    kExeErrBegin = 103,
    kExeErrDirectory = 104,
    kExeErrImageData = 105,
    kExeErrImage = 106,
    kExeErrNoCursors = 109,
    kExeErrImageId = 111,
    kExeErrWrite = 112,
    kExeErrCopy = 113,
};

// The RT_GROUP_CURSOR directory of a cursor whose images carry their resource ids, in the
// layout the system reads (width and doubled height as words, planes, bit count, the size of the
// RT_CURSOR data with its hot spot, the id). False when an image has no id or no block.
bool BuildProgramCursorDirectory(const CIconGroup& group, std::vector<uint8_t>& dir);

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
    int m_nFileForm = 2;  // 0 NE module, 2 PE module, 3 PE module with data after the image
    QString m_strSourcePath;
    std::vector<uint8_t> m_extraData;

private:
    int WriteImage(const QString& path, std::vector<uint8_t>& out);
    void RebuildImageIds(const std::vector<const CIconGroup*>& groups);
    bool m_bSaveAs = false;
};
