#pragma once
// The options of Create Cursor Snapshot: 1415 for a static cursor (order, depths, texts,
// background) and 1513 for an animated one (texts and background).

#include <QString>

#include "ui/ColorButton.h"
#include "ui/ColorPopup.h"
#include "ui/VtDialog.h"

class CDialCursorSnapshotBase : public CVtDialog {
    Q_OBJECT
public:
    void OnCommand(int id, int code, QWidget* control) override;

    int m_bCaptions = 1;
    int m_bTitle = 1;
    QString m_strTitle;
    int m_bCustomColor = 0;
    uint32_t m_crTextColor = 0;
    int m_nBackground = 0;  // 0 checkerboard .. 5 custom image
    QString m_strBackgroundFile;
    int m_nBackgroundMode = 0;  // 0 tiled, 1 stretched, 2 centred
    int m_nPictureChoice = 5;   // the background value of "Custom Image:" (4 on the quick sheet)

protected:
    CDialCursorSnapshotBase(const orv::ui::DialogTemplate& tpl, QWidget* parent);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void ApplyEnablingRule();
    // The "..." button: the open-image dialog in the stored folder.
    void OnChooseBackground();

    CVtColorButton m_btnColor;
};

class CDialStaticCursorSnapshot : public CDialCursorSnapshotBase {
    Q_OBJECT
public:
    explicit CDialStaticCursorSnapshot(QWidget* parent = nullptr);

    int m_nOrder = 0;  // 0 decreasing, 1 increasing
    int m_bInclude32 = 1;
    int m_bInclude24 = 0;
    int m_bInclude8 = 1;
    int m_bInclude4 = 0;

protected:
    CDialStaticCursorSnapshot(const orv::ui::DialogTemplate& tpl, QWidget* parent);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};

class CDialAnimatedCursorSnapshot : public CDialCursorSnapshotBase {
    Q_OBJECT
public:
    explicit CDialAnimatedCursorSnapshot(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};

// 1416: the kind of a list snapshot (0 quick, 1 detailed).
class CDialCursorSnapshot : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialCursorSnapshot(QWidget* parent = nullptr);

    int m_nKind = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};

// 1417: a row of formats or frames per cursor: the controls of 1415, with 5829 as the main title
// and 5832 the cursors' names.
class CDialDetailedCursorSnapshot : public CDialStaticCursorSnapshot {
    Q_OBJECT
public:
    explicit CDialDetailedCursorSnapshot(QWidget* parent = nullptr);

    int m_bNames = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// 1418: the thumbnail sheet: width (100 to 8192), picture size, names, main title, background.
class CDialQuickCursorSnapshot : public CDialCursorSnapshotBase {
    Q_OBJECT
public:
    explicit CDialQuickCursorSnapshot(QWidget* parent = nullptr);

    int m_nWidth = 640;
    int m_nSizeIndex = 0;
    int m_bNames = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};

// The file the "..." button offers (tests answer it): caption, start folder; the chosen file
// (empty when cancelled) and the folder the dialog ended in.
struct SnapshotBackgroundChoice {
    QString file;
    QString folder;
};
using SnapshotBackgroundChooser = std::function<SnapshotBackgroundChoice(const QString& caption, const QString& folder)>;
void SetSnapshotBackgroundChooser(SnapshotBackgroundChooser chooser);
