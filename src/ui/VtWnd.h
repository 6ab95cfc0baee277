#pragma once
// The base of the toolkit's control objects. An object is attached to one widget of a dialog
// ("subclassing" it): it sees the widget's events first, paints it and handles its mouse and
// keys where the toolkit differs from the standard control, and leaves the rest to the widget.

#include <QObject>
#include <QPointer>
#include <QWidget>

// Kind codes of the control objects the dialog factory creates.
enum class CtrlKind : int {
    None = 0,
    Button = 1,
    Radio = 2,
    Check = 3,
    Group = 4,
    Static = 5,
    Progress = 6,
    Url = 7,
    Picture = 8,
    Edit = 9,
    ListBox = 10,
    ComboBox = 11,
    Slider = 12,
    Spin = 13,
};

// A dialog, page or sheet that receives the commands of its controls (the standard button
// commands and the click notifications of the toolkit's buttons).
class CCommandTarget {
public:
    virtual ~CCommandTarget() = default;
    virtual void OnCommand(int id, int code, QWidget* control) = 0;
};

class CVtWnd : public QObject {
    Q_OBJECT
public:
    explicit CVtWnd(QObject* parent = nullptr);
    ~CVtWnd() override;

    // Attaches the object to the widget; false when it already has one or the widget is null.
    bool SubclassWindow(QWidget* widget);
    // Detaches it; returns the widget it had.
    QWidget* UnsubclassWindow();
    QWidget* GetWnd() const { return m_pWnd; }
    int GetDlgCtrlID() const;

    virtual CtrlKind GetKind() const { return CtrlKind::None; }

    // Repaints the whole control at once.
    virtual void Redraw();
    virtual void Enable();
    virtual void Disable();

    // The object attached to a widget, or null.
    static CVtWnd* FromWidget(const QWidget* widget);

protected:
    // Called just before the object is attached.
    virtual void PreSubclassWindow() {}
    // The widget's events: return true when handled (the widget does not see the event).
    virtual bool WindowProc(QEvent* event);
    // Lets the widget handle the event as it would without the object.
    bool Default(QEvent* event);

    // Sends (now) or posts (later) a command with the control's id to the parent.
    void SendCommandToParent(int code);
    void PostCommandToParent(int code);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_pWnd;
};

// The command target that owns a control: its parent widget when that is a dialog or page.
CCommandTarget* FindCommandTarget(QWidget* control);
