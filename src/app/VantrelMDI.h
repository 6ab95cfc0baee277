#pragma once
// The document frames: CVantrelMDI, the base of every document window (title scheme, opening
// maximised when asked, staying hidden while a document is only printed, a creation number that
// orders the windows, the web address a downloaded document came from), and one frame class per
// kind of document with its local toolbar.

#include <QString>

#include <cstdint>
#include <vector>

#include "platform/CommandRouter.h"
#include "platform/MDIChildWnd.h"

class QLineEdit;
class QToolBar;
class QVBoxLayout;

// The window the window-cycling commands go back to; a frame clears it when it is activated
// or closed.
extern QWidget* g_pCycleAnchorFrame;

class CVantrelMDI : public CMDIChildWnd {
public:
    CVantrelMDI();
    ~CVantrelMDI() override;

    bool m_bFirstActivation = true;
    const uint32_t m_nCreationNumber;
    QString m_strSourceUrl;

    // Sets the window text (the base: the document's title, with ":n" when the document has
    // several frames).
    virtual void UpdateTitle();
    // The captions of the cursor windows linked to this window name it: they follow too.
    void OnUpdateFrameTitle() override;

    // Shows the frame the first time: hidden while g_bPrintOnlyFrame is set, maximised once when
    // MaximizeOnOpen is set, else normally; then makes it the active document window.
    virtual void ActivateFrame();

    // Puts the frame's toolbar (if any) above the view. Called once the view is in the frame.
    virtual void OnCreateFrame();

    // The window number of this frame among its document's frames: 0 when it is the only one.
    int WindowNumber() const;

    // The counter that numbers the next frame (tests start it afresh).
    static void ResetCreationCounter();

    QToolBar* GetToolBar() const { return m_pToolBar; }
    // The route of the toolbar's buttons: this window's view, document and frame, then the main
    // window's own targets, so that each window's toolbar shows its own document's states.
    CCommandRouter& ToolBarRouter() { return m_toolBarRouter; }
    // One update pass over the toolbar's buttons (the heartbeat runs it for every window).
    void UpdateToolBar() { m_toolBarRouter.updateActions(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Frames with a local toolbar: its resource id (0: none) and its show setting.
    int m_nToolbarResource = 0;
    const int* m_pShowToolbarSetting = nullptr;
    QToolBar* m_pToolBar = nullptr;
    int m_nViewMargin = 0;  // painted border around the view, pixels

    // Title helpers.
    QString BaseTitle() const;

private:
    CCommandRouter m_toolBarRouter;
};

// The command ids of a frame toolbar resource (0: a separator); empty for an unknown id.
const std::vector<int>& FrameToolbarCommands(int resourceId);
// A toolbar of those commands in the frames' look: small images, no grip; its buttons are its
// own, delivered and updated by `router`.
QToolBar* MakeFrameToolBar(int resourceId, QWidget* parent, CCommandRouter& router);

class CFileExeMDI : public CVantrelMDI {
public:
    CFileExeMDI();
    void UpdateTitle() override;
};
class CFileCulMDI : public CVantrelMDI {
public:
    CFileCulMDI();
    void UpdateTitle() override;
};
class CSearchMDI : public CVantrelMDI {
public:
    CSearchMDI();
    void UpdateTitle() override;
};
class CExplorerMDI : public CVantrelMDI {
public:
    CExplorerMDI();
};
class CDibDocMDI : public CVantrelMDI {
public:
    CDibDocMDI();
    void UpdateTitle() override;
};
class CBrowserDocMDI : public CVantrelMDI {
public:
    CBrowserDocMDI();
    void OnCreateFrame() override;
    // The address box in the toolbar (null before the frame is made).
    QLineEdit* AddressBox() const { return m_pAddress; }

private:
    QLineEdit* m_pAddress = nullptr;
};
class CImageDocMDI : public CVantrelMDI {
public:
    CImageDocMDI();
    void UpdateTitle() override;
};

// The image title's size text ("32x32 - 32 BPP (...)") and the "%s - %s" titles, shared with
// tests.
QString ImageFrameTitle(const QString& title, int width, int height, int bitCount, const QString& librarianFolder);
