/*
 * Computes the bar length, fill and percentage of a progress shown in a status pane, and keeps a
 * stack of the interrupted ones. Begin sizes the bar, Set scales the counts to it, and End goes
 * back to the outer progress or to the saved pane text. Set goes on reporting a change until
 * MarkDrawn is called.
 */
#include "bars/StatusProgress.h"

#include <algorithm>

#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"

void CStatusProgress::Begin(const QString& text, int paneWidth, const QString& paneText, const QFontMetrics& paneFont) {
    if (m_bActive) m_outer.push_back({m_strText, m_nTextRoom, m_nBarLength, m_nFilled, m_nPercent});
    else m_strSavedPaneText = paneText;
    m_strText = text.isEmpty() ? orv::ToQString(orv::LoadString(55647)) : text;
    // The text is drawn 4 pixels in; a longer one than the 90 pixels moves the bar along.
    m_nTextRoom = m_strText.isEmpty() ? 0 : std::max(90, paneFont.horizontalAdvance(m_strText) + kTextGap);
    // A pane of 300 pixels with a text room of 90 leaves 300 - 30 - 100 = 170, which makes 42
    // units.
    int room = paneWidth - 30 - (m_nTextRoom > 0 ? m_nTextRoom + 10 : 0);
    room = std::max(room, 0);
    m_nBarLength = std::min(room / kUnitPixels, 100);
    m_nPercent = 0;
    m_nFilled = 0;
    // -1 equals no filled length, so the first Set reports a change even at 0.
    m_nDrawn = -1;
    m_bActive = true;
}

bool CStatusProgress::Set(uint64_t done, uint64_t total) {
    if (total == 0) return false;
    // The products are taken in 128 bits: any 64-bit count works.
    using Wide = unsigned __int128;
    const uint64_t length = static_cast<uint64_t>(std::min<Wide>(Wide{done} * static_cast<unsigned>(m_nBarLength) / total, 100));
    const uint64_t percent = static_cast<uint64_t>(std::min<Wide>(Wide{done} * 100 / total, 100));
    m_nPercent = static_cast<int>(std::min<uint64_t>(percent, 100));
    const int filled = static_cast<int>(std::min<uint64_t>(length, static_cast<uint64_t>(m_nBarLength)));
    // m_nPercent is already updated here, even when the bar's length stays the same.
    if (filled == m_nDrawn) return false;
    m_nFilled = filled;
    return true;
}

QString CStatusProgress::End() {
    if (!m_outer.empty()) {
        const Shown outer = m_outer.back();
        m_outer.pop_back();
        m_strText = outer.text;
        m_nTextRoom = outer.textRoom;
        m_nBarLength = outer.barLength;
        m_nFilled = outer.filled;
        m_nPercent = outer.percent;
        m_nDrawn = m_nFilled;  // drawn again with the pane
        return m_strText;
    }
    m_nFilled = 0;
    m_bActive = false;
    m_strText.clear();
    m_nTextRoom = 0;
    return m_strSavedPaneText;
}

QString CStatusProgress::PercentText() const { return QStringLiteral("%1%       ").arg(m_nPercent); }
