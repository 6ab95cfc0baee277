#pragma once
// CDibDoc: the image document. It holds the current image and, for layered Photoshop files,
// animations and icon files, the list of layers, frames or images; it saves the current image in
// the six formats the writers know, chosen by the file name's extension.

#include <QString>

#include <cstdint>
#include <functional>

#include "app/ShellView.h"
#include "formats/PsdLayers.h"
#include "image/Cdib.h"
#include "platform/Document.h"
#include "ui/OverwriteTarget.h"

// What the image document asks of the shell (tests answer them). Without a hook the document
// uses the plain dialogs.
struct ImageDocHooks {
    // The save dialog: in/out path and 1-based filter row; caption, filter string ("a|*.a|...").
    std::function<bool(QString& path, int& filterRow, const QString& caption, const QString& filter)> saveAsDialog;
    // "Save Changes?": 6 Yes, 7 No, 2 Cancel.
    std::function<int(const QString& name)> saveChanges;
    // "Overwrite this Image file?": 6 Yes, 7 No, 2 closed.
    std::function<int(const QString& path, const QString& sizeLine, const QString& dateLine)> overwriteImage;
    // The Load Error prompt: true and a new path to retry, false to give up.
    std::function<bool(QString& path)> loadError;
    // The revert question: 6 Yes, 7 No, 2 closed.
    std::function<int(const QString& path, const QString& sizeLine, const QString& dateLine)> revert;
    // The print dialog before a print: false when the user cancels.
    std::function<bool(class QPrinter& printer)> printSetup;
    std::function<void()> beep;
    // A file saved under a newly chosen name: the recent lists.
    std::function<void(const QString& path)> addRecentFile;
    // A file was written: the librarian reloads it when it shows it.
    std::function<void(const QString& path)> imageFileSaved;
    std::function<QString()> librarianRoot;
    // Load Palette's open dialog: the chosen path, starting in `folder`; false when cancelled.
    std::function<bool(QString& path, const QString& folder)> openPaletteDialog;
};
void SetImageDocHooks(ImageDocHooks hooks);
ImageDocHooks& GetImageDocHooks();
// The Load Error prompt for a file that did not read: true and a new path to retry, false to
// give up.
bool AskLoadErrorRetry(QString& path);

// The save dialog and, for an existing file, the overwrite question until a name is settled;
// `target` then keeps what the question showed, to be confirmed right before the write;
// `rowChosen` hears each filter row chosen. False when the user gives up.
bool AskImageSaveName(QString& name, int& row, const QString& caption, const QString& filter, COverwriteTarget& target,
                      const std::function<void(int row)>& rowChosen = {});
// The size of the file of that path (by the bytes of its name), 0 when there is none.
uint32_t ImageFileSize(const QString& path);
// The revert question with the file's size and date; a file that is gone is said instead (IDCANCEL).
int AskRevert(const QString& path);
// The colour that alpha is composed over when a picture leaves 32 bits (white unless set).
uint32_t ConvertFrom32Background();
// Asks that colour with the background colour dialog and keeps it; false when cancelled.
bool AskConvertFrom32Background(QWidget* parent, uint32_t* background = nullptr);

// Process-wide values of the image documents.
struct ImageDocGlobals {
    int imageCounter = 0;     // "Image%d" of new documents
    int saveFilterKind = 3;   // kind the save dialog preselects
    int defaultSaveKind = 3;  // kind written for a name without a known extension
    int filmstripRow = 1;     // type row of Save As Filmstrip, kept for the next one
    int filmstripKind = 3;    // kind that row writes for a name without a known extension
    bool saveAsActive = false;
    // Options were asked for the next GIF or JPEG 2000 write (taken by that write).
    bool gifOptionsChosen = false;
    bool jp2OptionsChosen = false;
};
ImageDocGlobals& ImageGlobals();

class CDibDoc : public CDocument, public CShellDocInfo {
public:
    CDibDoc();
    ~CDibDoc() override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    void SetPathName(const QString& path, bool addToMRU = true) override;
    bool SaveModified() override;
    bool DoSave(const QString& path, bool replace = true) override;
    // Every save of the document's own file (Ctrl+S, Save All, the Yes of a close or of the exit)
    // comes here and asks what Ctrl+S asks: the kinds that cannot hold the layers or frames,
    // the GIF options, a file that holds another frame or more bits.
    bool DoFileSave() override;

    bool onCommand(int id) override;
    bool hasCommandHandler(int id) const override;
    void OnFileSave();
    void OnFileSaveAs();

    bool SetDib(const CDIB& dib);
    void RefreshImageInfo();
    // The layer shown in row `index`: Photoshop files count from the top layer; null out of range.
    CPsdLayer* GetLayer(int index) const;
    int LayerCount() const { return m_layers.GetSize(); }
    void ClearPathName();
    bool HasImage() const { return !m_dib.IsEmpty(); }

    QString LibrarianFolderName() const override { return m_bInLibrarian ? m_strLibrarianFolder : QString(); }
    bool GetImageTitleInfo(int& width, int& height, int& bitCount) const override;
    // The depth the window names: the colour bits of the GIF palette the picture is on, else
    // the bits per pixel.
    int ShownBitCount() const;

    CDIB m_dib;
    QString m_strFilePath;
    uint32_t m_nFileSize = 0;
    int m_nWidth = 0, m_nHeight = 0, m_nBitCount = 0;
    bool m_bGifFile = false;
    bool m_bMultiFrame = false;
    bool m_bInLibrarian = false;
    QString m_strLibrarianFolder;
    CDIB m_dibFlat;
    CPsdLayers m_layers;
    bool m_bPsd = false;
    // The file at the document's path holds this one layer, frame or image of several (-1: it
    // holds them all, or the document has one picture).
    int m_nLayerInFile = -1;
    // The bits per channel of the PNG read (16 is read as 8).
    int m_nFileChannelBits = 8;
    // The resolution of the file read (pixels per metre; 0 when it names none).
    int32_t m_nFileXRes = 0, m_nFileYRes = 0;

protected:
    // `load` until it succeeds, with the busy cursor; after a failure the Load Error prompt gives
    // another path (left in `path`) or gives up (false).
    bool LoadWithRetry(QString& path, const std::function<bool(const QString& path)>& load);
    // After a failed load of a file that is there: the cause told when it is not the file's
    // format (it could not be read; the picture is larger than the program opens). False when
    // nothing was said.
    static bool SayWhyNotLoaded(const QString& path);
    // A writer exists for the kind of `path`.
    virtual bool CanWritePath(const QString& path) const;
    // The name the save dialog starts from: the file's name, or the title of a new document.
    QString ProposedSaveName(bool replace) const;
    // Right before a save writes: a name chosen in the save dialog is what its question showed
    // (`target` asks again about a change), the document's own file is asked about when another
    // program changed it. write, other (choose another name) or stop.
    TargetAnswer ConfirmSaveTarget(bool chosen, COverwriteTarget& target, const QString& path);

private:
    bool LoadFile(const QString& path);
    // Set by LoadFile when an animation's frames outgrew the memory one file may use: told once
    // the document is open.
    QString m_strReadInPart;
    // A picture read from a GIF written back on its own palette and transparent colour where it
    // still fits them, else reduced again (`reduced` set); 0 written.
    int WriteGifAsRead(const std::string& path, bool* reduced);
    // Shows the GIF just written in place of the picture (layers and frames stay).
    void ReloadWrittenGif(const QString& path);
    // The picture a write was handed, when it is not the one shown, becomes the one shown.
    void ShowWrittenPicture(const CDIB& written);
    // Before a save replaces the picture the windows show: that picture becomes a step of
    // their histories, so that Undo shows it again.
    void RecordShownPicture();
    // The folder check before a save; false when the save must stop.
    bool CheckFolderOf(const QString& path);
    // The layer, frame or image the windows show (-1: the document has one picture).
    int ShownLayer() const;
    // Before a save over the document's file: when it would write another picture than the file
    // holds (another frame, or 8 of its 16 bits per channel) the user is asked. IDYES: write it;
    // IDNO: a new name instead; IDCANCEL: no save.
    int AskBeforeWritingOverFile();
    // The write over the document's file, after asking the above.
    bool SaveOverFile();
    // Save As: the save dialog's name; false when nothing was written.
    bool SaveUnderNewName();
    // The document's own file as it stands: missing, read-only or of a kind without a writer.
    bool WriteOverFile();

public:
    // Before a write of that kind, which keeps no alpha: the colour the picture's alpha is
    // composed over, asked as for a conversion; false when the user cancels.
    bool AskBeforeDroppingAlpha(int kind);
    // After a write of the document's picture to its file `path` (WriteImage's `reduced` and
    // `written`): the window shows what the file holds and stays modified when it holds more.
    void ShowWhatWasWritten(const QString& path, bool reduced, const CDIB& written);
    // Writes m_dib in the kind; 0 on success, the writer's failure otherwise, -1 for no writer,
    // kWriteStopped when the user stopped it or gave it up when asked about it (the file is then
    // as it was, and the user needs no further message). The writing runs
    // beside the window (RunStoppableWork). `reduced` is set when the file holds fewer colours
    // than the picture (a GIF); `written` receives the picture the writer was handed when it is
    // not m_dib (a depth it takes).
    static constexpr int kWriteStopped = -2;
    int WriteImage(const QString& path, int kind, bool* reduced, CDIB* written = nullptr);
    // After WriteImage of `path` gave `result`: true when the file holds the picture, also after a
    // Yes to a file another program changed during the write (asked here); otherwise the failure
    // is said (by `sayFailed`, else SayNotSaved), unless the user stopped the save or said No.
    bool WrittenOrSaid(const QString& path, int result, const std::function<void()>& sayFailed = {});
    // The message of a save of `path` that failed: a folder or a file made read-only at the name
    // in words of their own, else message 55237 (with the system's cause).
    static void SayNotSaved(const QString& path);

private:
    // The write itself, with every setting it takes already read: it runs on a worker thread.
    struct WriteSettings;
    int WritePicture(const std::string& path, int kind, const WriteSettings& settings, bool* reduced, CDIB& ready);
};

// Before a write of that kind: the GIF or JPEG 2000 options, asked on a copy of the image from
// and back into the profile values; false when the user cancels. Other kinds ask nothing.
bool AskImageWriteOptions(const CDibDoc& doc, int kind, QWidget* parent);
