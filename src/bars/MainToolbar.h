#pragma once
// The cool bar's main toolbar: the table of its 29 buttons (the code of a button is its position
// in the table), the layout text kept in "specs"/"MainToolbar" (two upper-case hexadecimal digits
// per button, "00" a separator), the three text-label modes and the button pictures (26 x 26,
// normal, hot and disabled strips).

#include <QString>

#include <functional>
#include <vector>

#include "ui/ToolBarEx.h"

class QAction;
class QMenu;
class QToolButton;

struct MainToolbarButton {
    int image;
    int command;       // 0 for the separator entry
    bool dropDown;     // the button opens a pop-up menu by its arrow
    bool check;        // a two-state button
    bool showText;     // shows its text in the selective text mode
    int text;          // index into the texts 59000..59029
};

inline constexpr int kMainToolbarEntries = 29;
extern const MainToolbarButton kMainToolbarButtons[kMainToolbarEntries];
// New, New Library, Open, Save, Browse | Undo, Redo | Librarian | Cut, Copy, Paste | Customize,
// Compile | Find, Favorites, Display | Internet, Help, Update | Properties.
inline constexpr const char* kDefaultMainToolbarLayout = "171802140100191A000400050607001B1C0003090A000B1311000E";
inline constexpr int kMainToolbarTextFirst = 59000;
inline constexpr int kMainToolbarImageSize = 26;

// The button codes of a layout text: its length / 2 pairs (an odd last character is ignored);
// a pair that is no hexadecimal code of the table (a hand-edited value) is skipped.
std::vector<int> ParseMainToolbarLayout(const QString& text);
QString FormatMainToolbarLayout(const std::vector<int>& codes);
// The stored layout ("specs"/"MainToolbar"), the default when it is missing or `useDefault`.
std::vector<int> GetDefaultMainToolbarButtons(bool useDefault);
void SaveMainToolbarLayout(const std::vector<int>& codes);

// The pop-up number a drop-down button opens: New 24, Search 20, Help 21, Favorites 8, Display 9,
// any other (Internet) 10.
int MainToolbarDropDownPopup(int command);

// The picture of table image `image` from one of the strips (0 normal, 1 hot, 2 disabled); null
// when the strip or the cell is missing.
QImage MainToolbarImage(int image, int which);

class CMainToolBar : public CToolBarEx {
    Q_OBJECT
public:
    explicit CMainToolBar(QWidget* parent = nullptr);

    // Replaces every button by the buttons of the codes.
    void SetButtons(const std::vector<int>& codes);
    const std::vector<int>& Buttons() const { return m_codes; }
    // Texts: 0 none, 1 all (under the picture), 2 selective (beside the picture, only buttons
    // marked to show it).
    void ApplyTextMode(int mode);
    int TextMode() const { return m_nTextMode; }
    // The button of a command (the first), null when it is not on the bar.
    QToolButton* ButtonOf(int command) const;
    // Rebuilds the pictures (after a colour change).
    void RebuildImages();

    // Fills the drop-down menu of a command just before it opens (the frame sets it).
    std::function<void(int command, QMenu* menu)> m_fillDropDown;

private:
    QAction* MakeAction(int code);
    std::vector<int> m_codes;
    int m_nTextMode = 2;
};
