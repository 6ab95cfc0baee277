#pragma once
// The top of the main window: the cool bar, rows of bands on a light background (a gradient on
// top, a dark line under each band and a white one over it). Bands carry ids; each can be
// shown or hidden; a right click on any band opens pop-up 7. The main window's cool bar has the
// menu bar and the news button (ids 1003, 1005), the main toolbar (1001) and the Recently Used
// box (1002), one row each by default.

#include <QPointer>
#include <QProxyStyle>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <vector>

class CMainFrame;
class CMainToolBar;
class CMenuBar;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QToolBar;
class QVBoxLayout;

// Menu bar and toolbars inside the cool bar paint no background of their own.
class CCoolBarStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

inline constexpr int kBandMenuBar = 1003;
inline constexpr int kBandNews = 1005;
inline constexpr int kBandMainToolbar = 1001;
inline constexpr int kBandRecentlyUsed = 1002;

class CCoolBar : public QWidget {
    Q_OBJECT
public:
    explicit CCoolBar(QWidget* parent = nullptr);
    ~CCoolBar() override;

    // Builds the bands (0), or -1 when one cannot be made.
    virtual int OnCreateBands() = 0;
    bool Create();

    // Adds a band: its child, minimum child size, text shown before it, and whether it starts a
    // new row.
    void InsertBand(QWidget* child, QSize minChild, const QString& text, bool breakBefore, int id,
                    bool stretch = false);
    void ShowBand(int id, bool show);
    bool IsBandVisible(int id) const;
    bool HasBand(int id) const;
    QWidget* BandChild(int id) const;
    // Band rectangles in bar coordinates (visible bands only), in insertion order.
    std::vector<QRect> BandRects() const;
    int BandCount() const { return static_cast<int>(m_bands.size()); }
    // The height changed: the document windows are rearranged on the next tick.
    virtual void OnHeightChange();
    // The bands' context menu (pop-up 7) at a global point; the frame supplies it.
    std::function<void(const QPoint&)> m_contextMenu;
    CCoolBarStyle* BarStyle() const { return m_pStyle; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Band {
        int id;
        QWidget* box;  // the band: text and child
        QWidget* child;
        bool breakBefore;
    };
    QVBoxLayout* m_pRows;
    QHBoxLayout* m_pRow = nullptr;
    std::vector<Band> m_bands;
    CCoolBarStyle* m_pStyle;
    int m_nLastHeight = -1;
};

// The news button: one button, image 0 on, 1 and 3 blinking, 2 off; a press anywhere on it asks
// for its menu.
class CNewsButton : public QToolButton {
    Q_OBJECT
public:
    explicit CNewsButton(QWidget* parent = nullptr);
    void SetImage(int image);
    int Image() const { return m_nImage; }
    std::function<void()> m_dropDown;
    // Whether a point (button coordinates) lies on the drop-down arrow.
    bool IsOnArrow(const QPoint& at) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_nImage = -1;
};

// The news balloon: a frameless pop-up under the news button with a title, a text and a close
// mark; a click hides it and reports (the frame decides what follows).
class CNewsBalloon : public QWidget {
    Q_OBJECT
public:
    explicit CNewsBalloon(QWidget* frame);
    void SetTitle(const QString& title) { m_strTitle = title; update(); }
    void SetText(const QString& text);
    QString Text() const { return m_strText; }
    // The tip of the balloon points at `anchor` (global).
    void MoveTo(const QPoint& anchor);
    std::function<void()> m_clicked;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_strTitle, m_strText;
};

// The main window's cool bar.
class CMyCoolBar : public CCoolBar {
    Q_OBJECT
public:
    CMyCoolBar(CMainFrame* frame, QWidget* recentBox);
    int OnCreateBands() override;

    CMenuBar* MenuBar() const { return m_pMenuBar; }
    CMainToolBar* MainToolBar() const { return m_pMainToolBar; }
    CNewsButton* NewsButton() const { return m_pNewsButton; }
    // The text mode of the main toolbar and its band's height (30 without texts or with texts
    // beside the pictures, 44 with texts under them).
    void ApplyCoolBarTextMode(int mode);
    // Colours of the system changed: the bands and the toolbar's pictures again.
    void RefreshCoolBarColours();

protected:
    void changeEvent(QEvent* event) override;

private:
    CMainFrame* m_pFrame;
    QWidget* m_pRecentBox;
    CMenuBar* m_pMenuBar = nullptr;
    QToolBar* m_pNewsToolBar = nullptr;
    CNewsButton* m_pNewsButton = nullptr;
    CMainToolBar* m_pMainToolBar = nullptr;
};

// The news menu (pop-up 37): Turn On or Turn Off removed by the state, then the headlines (at
// most 20, commands 50700 + i, "[NEW]" before unread ones, the date after "|    ").
void BuildNewsMenu(QMenu* menu);
// The text of headline `line`'s item.
QString NewsMenuItemText(const QString& line);
