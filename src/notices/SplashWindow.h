#pragma once
// The picture shown while the program starts: borderless, above every window, centred on the
// screen. It goes at the first key, click or command (which still reach their target), when a
// document opens or when a dialog appears.

#include <QImage>
#include <QWidget>

class CSplashWindow : public QWidget {
    Q_OBJECT
public:
    CSplashWindow();
    ~CSplashWindow() override;

    // Loads the picture ("LOGO" of the language pack or the program, else the drawn one), sizes
    // and centres the window; false when there is no picture.
    bool Create(QWidget* parent, int width, int height);
    const QImage& Picture() const { return m_picture; }
    // Shows and paints the splash at once. A close asked for meanwhile (a dialog that came up
    // while it showed) waits until the show has returned: the splash is never freed inside it.
    void ShowNow();
    // Closes now, or once ShowNow has returned.
    void CloseWhenSafe();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QImage m_picture;
    int m_nWidth = 0, m_nHeight = 0;
    bool m_bShowing = false;
    bool m_bCloseAsked = false;
};

// The program's one splash: shown at start when ShowSplashScreen is on, closed by the events
// above or by CloseSplashWindow (idempotent).
void ShowSplashWindow();
void CloseSplashWindow();
CSplashWindow* GetSplashWindow();

// The picture drawn when no "LOGO" resource exists.
QImage DrawSplashPicture(int width, int height);
