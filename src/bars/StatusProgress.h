#pragma once
// The arithmetic of the status-bar progress: pane 0 shows a text, a bar of up to 100 units of
// 4 pixels and a percentage. Products are taken in 64 bits, so large counts (bytes of big
// files) neither overflow nor wrap. A progress begun while one shows (a file read while long
// work runs) nests: its end shows the outer one again, and the last end gives the pane back.

#include <QFontMetrics>
#include <QString>

#include <cstdint>
#include <vector>

class CStatusProgress {
public:
    static constexpr int kUnitPixels = 4;
    // Between the end of the text and the bar.
    static constexpr int kTextGap = 6;

    // Starts a progress in a pane of the given width; an empty text stands for "Please Wait ...".
    // `paneText` is what the pane showed before the outermost progress; its end gives it back.
    // `paneFont` measures the text, so the bar starts after it.
    void Begin(const QString& text, int paneWidth, const QString& paneText, const QFontMetrics& paneFont);
    // True when the filled length changed (the bar must be drawn). Nothing with a total of 0.
    bool Set(uint64_t done, uint64_t total);
    // The text pane 0 shows again: the outer progress's, or the pane's own after the last end.
    // Only while active.
    QString End();

    bool IsActive() const { return m_bActive; }
    const QString& Text() const { return m_strText; }
    int BarLength() const { return m_nBarLength; }
    int Filled() const { return m_nFilled; }
    int Percentage() const { return m_nPercent; }
    // The room before the bar: 90 pixels when there is a text, more when the text needs it.
    int TextRoom() const { return m_nTextRoom; }
    // The percentage as drawn ("37%" and seven blanks that wipe a longer earlier value).
    QString PercentText() const;
    // Marks the current length as drawn.
    void MarkDrawn() { m_nDrawn = m_nFilled; }

private:
    // What a progress shows, kept while a nested one shows instead.
    struct Shown {
        QString text;
        int textRoom = 0;
        int barLength = 0;
        int filled = 0;
        int percent = 0;
    };

    bool m_bActive = false;
    QString m_strText;
    QString m_strSavedPaneText;
    int m_nTextRoom = 0;
    int m_nBarLength = 0;
    int m_nFilled = 0;
    int m_nDrawn = -1;
    int m_nPercent = 0;
    std::vector<Shown> m_outer;  // the progresses begun before this one, innermost last
};
