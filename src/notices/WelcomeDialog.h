#pragma once
// The welcome window with the tip of the day, shown at start and from Help > Welcome.

#include "ui/VtDialog.h"

#include <QString>

inline constexpr int kTipCount = 63;
// The string id of the tip at a position of the list; positions outside 0..62 wrap.
uint32_t TipStringId(int index);
// Shows the tip at the stored position (IndexOfTheTip) and moves the position on, wrapping.
void NextTip();
// The text of the tip shown last.
const QString& CurrentTipText();

class CDialWelcome : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialWelcome(QWidget* parent = nullptr);

    int m_bDoNotShow = 0;  // check box 33028 "&Do not display at startup"

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DrawTipBox(QWidget* box);
};

// At the end of the start-up: when ShowWelcome is on, the splash goes, the dialog runs with the
// box clear, and ShowWelcome follows the box.
void ShowWelcomeAtStartup(QWidget* parent);
// Help > Welcome (32938): the box shows the opposite of ShowWelcome, which follows it afterwards.
void OnHelpWelcome(QWidget* parent);
