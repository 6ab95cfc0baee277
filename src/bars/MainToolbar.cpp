/*
 * Turns a stored layout string into the buttons of the main toolbar. The string is parsed into
 * codes, each code picks a row of the button table, and SetButtons makes an action per code, binds
 * it to the command router and attaches a drop-down menu where the row asks for one. Images are
 * cut from three picture strips when first needed. The text mode is applied last, since it works
 * on the buttons that exist at that moment.
 */
#include "bars/MainToolbar.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "settings/AppTexts.h"
#include "bars/CommandActions.h"
#include "bars/PopupMenus.h"
#include "platform/CommandRouter.h"
#include "platform/ProfileStore.h"
#include "ui/DeferredIcon.h"
#include "ui/UiResources.h"

// clang-format off
const MainToolbarButton kMainToolbarButtons[kMainToolbarEntries] = {
    {0, 0, false, false, false, 0},
    {1, 32908, false, false, true, 1},     // Browse
    {2, 57601, false, false, false, 2},    // Open
    {3, 33145, true, false, true, 3},      // Find
    {4, 33254, false, true, true, 4},      // Librarian
    {5, 32838, false, false, false, 5},    // Cut
    {6, 32835, false, false, false, 6},    // Copy
    {7, 33067, false, false, false, 7},    // Paste
    {8, 32913, false, false, false, 8},    // Print
    {9, 32891, true, false, true, 9},      // Favorites
    {10, 32771, true, false, false, 10},   // Display
    {11, 32982, true, false, false, 11},   // Internet
    {12, 32928, false, false, false, 12},  // Full Screen
    {13, 33142, false, false, false, 13},  // Acquire
    {14, 33111, false, false, false, 14},  // Properties
    {15, 32896, false, false, false, 15},  // Image (Paste as a New Image)
    {16, 32843, false, false, false, 16},  // Delete
    {19, 33033, false, false, false, 17},  // Update
    {20, 33116, false, false, false, 18},  // Refresh
    {21, 32937, true, false, false, 19},   // Help
    {22, 32921, false, false, false, 20},  // Save
    {17, 32813, false, false, true, 22},   // Back
    {18, 32927, false, false, false, 23},  // Forward
    {24, 57600, true, false, true, 24},    // New
    {25, 32909, false, false, false, 25},  // New Library
    {26, 57643, false, false, false, 26},  // Undo
    {27, 57644, false, false, false, 27},  // Redo
    {28, 33251, false, false, false, 28},  // Customize
    {29, 32826, false, false, false, 29},  // Compile
};
// clang-format on

namespace {

int HexDigit(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
    return -1;
}

// The index is the `which` of MainToolbarImage: 0 normal, 1 hot, 2 disabled.
const char* const kStripNames[3] = {"MAIN_TOOLBAR_NORMAL_ALPHA", "MAIN_TOOLBAR_HOT_ALPHA",
                                    "MAIN_TOOLBAR_DISABLED_ALPHA"};

}  // namespace

// Two hex digits make one code: "010A" gives 1 and 10. A pair with another character or a code
// beyond the table is skipped, and an odd last digit is ignored. Repeated codes are kept.
std::vector<int> ParseMainToolbarLayout(const QString& text) {
    std::vector<int> codes;
    for (int i = 0; i + 1 < text.size(); i += 2) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) continue;
        const int code = hi * 16 + lo;
        if (code < kMainToolbarEntries) codes.push_back(code);
    }
    return codes;
}

QString FormatMainToolbarLayout(const std::vector<int>& codes) {
    QString text;
    // Padding to two digits keeps the pairs aligned for ParseMainToolbarLayout: 10 is written as
    // "0A". A code above 255 would take three digits and shift all that follow.
    for (const int code : codes) text += QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

std::vector<int> GetDefaultMainToolbarButtons(bool useDefault) {
    const QString fallback = QString::fromLatin1(kDefaultMainToolbarLayout);
    if (useDefault) return ParseMainToolbarLayout(fallback);
    // The default layout also stands in when the profile has no entry of its own.
    return ParseMainToolbarLayout(
        GetAppProfile().GetProfileString(QStringLiteral("specs"), QStringLiteral("MainToolbar"), fallback));
}

void SaveMainToolbarLayout(const std::vector<int>& codes) {
    GetAppProfile().WriteProfileString(QStringLiteral("specs"), QStringLiteral("MainToolbar"),
                                       FormatMainToolbarLayout(codes));
}

int MainToolbarDropDownPopup(int command) {
    switch (command) {
        case 57600: return 24;
        case 33145: return 20;
        case 32937: return 21;
        case 32891: return 8;
        case 32771: return 9;
        // Commands not listed above share pop-up 10.
        default: return 10;
    }
}

QImage MainToolbarImage(int image, int which) {
    if (which < 0 || which > 2) return {};
    InitShellBarsResources();
    static QImage strips[3];
    // Each strip is loaded once and kept; one that failed to load is still null and is tried again
    // on the next call.
    if (strips[which].isNull()) strips[which] = orv::ui::LoadPngPicture(QString::fromLatin1(kStripNames[which]));
    const QImage& strip = strips[which];
    // The whole cell must lie inside the strip: one two cells wide has images 0 and 1, and image 2
    // gives a null image.
    if (strip.isNull() || image < 0 || (image + 1) * kMainToolbarImageSize > strip.width()) return {};
    return strip.copy(image * kMainToolbarImageSize, 0, kMainToolbarImageSize, kMainToolbarImageSize);
}

CMainToolBar::CMainToolBar(QWidget* parent) : CToolBarEx(parent) {
    setObjectName(QStringLiteral("MainToolbar"));
    setProperty("ctrlId", 2000);
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(kMainToolbarImageSize, kMainToolbarImageSize));
    m_bPlainBackground = true;
}

QAction* CMainToolBar::MakeAction(int code) {
    // The code is the row's position in the table, not the first number in the row: code 17 is the
    // Update row, which begins with 19. It must be in range, which SetButtons checks before
    // calling.
    const MainToolbarButton& entry = kMainToolbarButtons[code];
    auto* action = new QAction(AppText(kMainToolbarTextFirst + entry.text), this);
    action->setProperty(CCommandRouter::kCommandIdProperty, entry.command);
    action->setProperty("toolbarCode", code);
    // The strips are decoded when a button is first drawn.
    InitShellBarsResources();
    // The normal strip's size, read once, decides whether a button gets an icon at all.
    // MainToolbarImage checks each strip again when the icon is made, and a state without a
    // picture is left out.
    static const QSize stripSize = orv::ui::PngPictureSize(QString::fromLatin1(kStripNames[0]));
    if (entry.image >= 0 && (entry.image + 1) * kMainToolbarImageSize <= stripSize.width())
        action->setIcon(orv::ui::DeferredIcon([image = entry.image] {
            QIcon icon;
            const QImage normal = MainToolbarImage(image, 0), hot = MainToolbarImage(image, 1),
                         disabled = MainToolbarImage(image, 2);
            if (!normal.isNull()) icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
            if (!hot.isNull()) icon.addPixmap(QPixmap::fromImage(hot), QIcon::Active);
            if (!disabled.isNull()) icon.addPixmap(QPixmap::fromImage(disabled), QIcon::Disabled);
            return icon;
        }));
    if (entry.check) action->setCheckable(true);
    // The menu's own wording of the command is the button's tip.
    if (CCommandActions* shared = GetCommandActions()) {
        // Action creates the shared action if no menu has asked for it yet; its text is then the
        // string table's tooltip, or "#" and the id, which is not used as a tip.
        if (QAction* a = shared->Action(entry.command)) {
            QString tip = a->text();
            tip.remove(QLatin1Char('&'));
            // A text of "Cu&t\tCtrl+X" becomes the tip "Cut": the "&" is gone and the part from
            // the tab on is cut off.
            if (!tip.startsWith(QLatin1Char('#'))) action->setToolTip(tip.section(QLatin1Char('\t'), 0, 0));
            action->setStatusTip(a->statusTip());
        }
    }
    return action;
}

void CMainToolBar::SetButtons(const std::vector<int>& codes) {
    // clear() takes the actions off the bar without deleting them, so they are listed first and
    // deleted afterwards; otherwise each rebuild would leave the old set behind as children of the
    // bar.
    const QList<QAction*> old = actions();
    clear();
    qDeleteAll(old);
    m_codes = codes;
    for (const int code : codes) {
        // Code 0 is a separator, and so is a code outside the table, which keeps the lookups below
        // within bounds.
        if (code <= 0 || code >= kMainToolbarEntries) {
            addSeparator()->setProperty("toolbarCode", 0);
            continue;
        }
        QAction* action = MakeAction(code);
        addAction(action);
        // The router delivers the command and keeps the button's state.
        if (CCommandActions* shared = GetCommandActions()) shared->Router().bindAction(action);
        const MainToolbarButton& entry = kMainToolbarButtons[code];
        if (entry.dropDown) {
            // The button exists only once addAction has run. The menu is its child and goes away
            // with it at the next rebuild.
            if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action))) {
                auto* menu = new QMenu(button);
                const int command = entry.command;
                // Filled each time it opens, so it shows the current state; without a fill
                // function it stays empty.
                connect(menu, &QMenu::aboutToShow, this, [this, menu, command] {
                    if (m_fillDropDown) m_fillDropDown(command, menu);
                });
                button->setMenu(menu);
                button->setPopupMode(QToolButton::MenuButtonPopup);
            }
        }
    }
    // New buttons start without a style of their own, so the remembered mode is applied again.
    ApplyTextMode(m_nTextMode);
}

void CMainToolBar::ApplyTextMode(int mode) {
    m_nTextMode = mode;
    setToolButtonStyle(mode == 0 ? Qt::ToolButtonIconOnly
                       : mode == 1 ? Qt::ToolButtonTextUnderIcon
                                   : Qt::ToolButtonTextBesideIcon);
    for (QAction* action : actions()) {
        auto* button = qobject_cast<QToolButton*>(widgetForAction(action));
        if (!button) continue;
        const int code = action->property("toolbarCode").toInt();
        // Mode 1 puts text on every button, mode 2 only on rows marked showText, and other modes
        // on none. The test for code > 0 leaves out separators before the table is read.
        const bool text = mode == 1 || (mode == 2 && code > 0 && kMainToolbarButtons[code].showText);
        button->setToolButtonStyle(mode == 0 || !text ? Qt::ToolButtonIconOnly
                                   : mode == 1        ? Qt::ToolButtonTextUnderIcon
                                                      : Qt::ToolButtonTextBesideIcon);
    }
}

// Gives the first button of the command when a layout holds it twice, and null when it is not on
// the bar.
QToolButton* CMainToolBar::ButtonOf(int command) const {
    for (QAction* action : actions())
        if (action->property(CCommandRouter::kCommandIdProperty).toInt() == command)
            return qobject_cast<QToolButton*>(widgetForAction(action));
    return nullptr;
}

// Making the buttons anew replaces their icons. The codes are passed as a copy because SetButtons
// assigns to m_codes while it still reads its argument.
void CMainToolBar::RebuildImages() { SetButtons(std::vector<int>(m_codes)); }
