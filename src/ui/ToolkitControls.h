#pragma once
// The control objects of one dialog or property page: the list they are kept in and the
// operations dialogs and pages offer on their children through them.

#include "ui/CtrlFactory.h"
#include "ui/UiFonts.h"
#include "ui/VtWnd.h"

#include <memory>
#include <vector>

namespace orv::ui {

class ToolkitControls {
public:
    // Creates, attaches and keeps the object of a child; null when none is made.
    CVtWnd* Create(QWidget* child, int id, CtrlKind kind, const CtrlFactoryOptions& options, int* separatorTop);
    // Detaches and deletes every object.
    void Clear();

    CVtWnd* FindByWidget(const QWidget* widget) const;
    CVtWnd* FindById(int id) const;
    const std::vector<std::unique_ptr<CVtWnd>>& Objects() const { return m_objects; }

    void Exclude(int id);
    bool IsExcluded(int id) const;

    // Enables through the object's own operation, else plainly (a window that goes from
    // enabled to disabled is hidden and shown so that it repaints at once).
    void EnableCtrl(QWidget* ctrl, bool enable) const;
    // Text and font of buttons, group boxes, check boxes, radio buttons and statics (and edits
    // when `withEdits`); other children are left unchanged. Returns the object that changed.
    CVtWnd* SetCtrlText(int id, const QString& text, bool withEdits) const;
    CVtWnd* SetCtrlFont(int id, UiFont font, bool withEdits) const;
    // Copies each check box's and radio button's widget state into its object.
    void UpdateCheckStates(bool redraw) const;

private:
    CVtWnd* TextTarget(int id, bool withEdits) const;
    std::vector<std::unique_ptr<CVtWnd>> m_objects;
    std::vector<int> m_excluded;
};

// The subclassing pass shared by dialogs and pages: the dialog font on every descendant, the
// font prefixes, then an object for each direct child that is not excluded. A text static, check
// box or radio button whose text does not fit its control at its font grows into the free space
// to its right (or, for a static, below it).
void SubclassChildren(QWidget* host, ToolkitControls& controls, const CtrlFactoryOptions& options,
                      int* separatorTop);

// Connects the standard notifications of the host's controls to the command target: button
// clicks (BN_CLICKED), edit changes (EN_CHANGE), combo selections by the user (CBN_SELCHANGE),
// list selections and double-clicks (LBN_SELCHANGE, LBN_DBLCLK).
void ConnectControlNotifications(QWidget* host, CCommandTarget* target);

}  // namespace orv::ui
