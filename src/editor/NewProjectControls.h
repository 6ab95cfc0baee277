#pragma once
// What the new-project dialogs share: the size and colour choices with their tables, the custom
// size with its Square link, the rendering options, and the base dialog that exchanges them.

#include <QSize>
#include <QString>

#include <vector>

#include "ui/DialogTemplate.h"
#include "ui/VtDialog.h"

class CDataExchange;

namespace newproject {

// Size choice 0..6 (6: the custom size); another index gives 32 x 32.
QSize SizeOfChoice(int sizeChoice, int customWidth, int customHeight);
// Colour choice 0..4: bit depth and the indexed flag; another index gives 4 bits, not indexed.
struct ColourOfChoice {
    int bitCount;
    bool indexed;
};
ColourOfChoice ColourFromChoice(int colourChoice);

// Limits of the fields.
inline constexpr int kMinSide = 1, kMaxSide = 512;
inline constexpr int kMinFrames = 1, kMaxFrames = 255;
inline constexpr int kMinJiffies = 1, kMaxJiffies = 9999;
inline constexpr int kMinGrid = 1, kMaxGrid = 128;

// Control groups placed at (x, y) in dialog units.
void AddSizeGroup(std::vector<orv::ui::ControlTemplate>& controls, int x, int y);
void AddColourGroup(std::vector<orv::ui::ControlTemplate>& controls, int x, int y);
// The rendering options (filter, its track bar and labels, dithering).
void AddRenderingOptions(std::vector<orv::ui::ControlTemplate>& controls, int x, int y, const char* ditherText);
// A number edit with its spin.
void AddNumberField(std::vector<orv::ui::ControlTemplate>& controls, int labelId, const char* label, int editId,
                    int spinId, int x, int y);

// A project's name becomes its window's title and the file name Save proposes: one holding "/",
// or "." or "..", is refused with the reason, and the exchange fails on the name field (just exchanged).
void DDV_ProjectName(CDataExchange* pDX, const QString& name);

}  // namespace newproject

// The base of the dialogs with a size and a colour choice. Which parts a dialog has is told by
// its flags; the exchange, the enabling, the Square link, the spins and the double-click on a
// choice are done here.
class CDialNewProjectBase : public CVtDialog {
    Q_OBJECT
public:
    CDialNewProjectBase(const orv::ui::DialogTemplate& tpl, QWidget* parent);

    QString m_strName;
    int m_nSize = 0;
    int m_nColors = 0;
    int m_bSquare = 1;
    int m_nCustomWidth = 32;
    int m_nCustomHeight = 32;
    int m_bDontPrompt = 0;
    int m_nFrames = 1;
    int m_nJiffies = 6;
    // Rendering options.
    int m_bFilter = 0;
    int m_nFilterLevel = 10;
    int m_bDither = 1;

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    // Custom size controls and the track bar enabled as the choices say.
    virtual void UpdateEnabling();
    // After a size or colour click, a custom size change or a change of the rendering options.
    virtual void OnChoicesChanged(int /*id*/) {}

    bool m_bHasName = true;
    bool m_bHasDontPrompt = false;
    bool m_bHasFrames = false;
    bool m_bFramesFound = false;  // the frame count comes from the source (shown only)
    bool m_bHasJiffies = false;
    bool m_bHasRendering = false;
    bool m_bHasSizeChoice = true;
    bool m_bOpened = false;  // set once the dialog has been initialised

private:
    void LinkSquare(int from);
    bool m_bLinking = false;
};
