/*
 * Turns a user's header or footer text into what is painted on a page. A text is cut at its first
 * bar, the macros of each part are expanded, and the band that results is drawn at the top or the
 * bottom of the page. The cut has to come before the expansion, so that a bar brought in by a file
 * name stays plain text. The date and time macros share one moment per thread, which a scope
 * object holds for the length of a print; without one they read the clock, which a hook can
 * replace.
 */
#include "ui/PrintHeaderFooter.h"

#include <QPainter>

#include <algorithm>
#include <utility>

#include "platform/core/StringTable.h"
#include "util/PathUtils.h"
#include "util/Texts.h"

namespace {

// The longest text one page's header or footer keeps.
constexpr qsizetype kMaxExpandedText = 16383;

// The moment of the print whose pages this thread paints.
thread_local std::optional<PrintMoment> t_printMoment;

// Unlike the moment above, this is one for all threads and has no lock: set it while no print is
// running.
std::function<PrintMoment()> g_printClock;

// The comparisons are exact, so the caller passes the name already lower-cased.
QString MacroValue(const QString& name, int page, const QString& pathName) {
    if (name == QLatin1String("date") || name == QLatin1String("time")) {
        // Without a scope on this thread each macro reads the clock anew, so two of them in one
        // text may differ by a tick.
        const PrintMoment now = t_printMoment ? *t_printMoment : CurrentPrintMoment();
        return QString::fromStdString(name == QLatin1String("date") ? FormatDosDate(now.date) : FormatDosTime(now.time));
    }
    if (name == QLatin1String("filename") || name == QLatin1String("pathname")) {
        if (pathName.isEmpty()) return QString::fromStdString(orv::LoadString(55763));
        if (name == QLatin1String("pathname")) return pathName;
        return QString::fromStdString(GetFileNameFromPath(pathName.toStdString()));
    }
    if (name == QLatin1String("page")) return QString::number(page);
    return QStringLiteral("##UNKNOWN MACRO##");
}

}  // namespace

PrintMoment CurrentPrintMoment() {
    if (g_printClock) return g_printClock();
    PrintMoment now;
    GetCurrentDosDateTime(now.date, now.time);
    return now;
}

void SetPrintClockHook(std::function<PrintMoment()> hook) { g_printClock = std::move(hook); }

// The old moment is saved before the new one replaces it, so scopes can be nested.
CPrintMomentScope::CPrintMomentScope(const PrintMoment& moment) : m_previous(t_printMoment) { t_printMoment = moment; }

// Has to run on the thread that made the scope, and nested scopes have to end innermost first,
// else a wrong moment is put back.
CPrintMomentScope::~CPrintMomentScope() { t_printMoment = m_previous; }

// One pass from left to right; what a macro puts in is not scanned again, so braces in a file name
// print as they are. With "Page {page}" and page 3, the brace at 5 closes at 10, "page" gives "3",
// and the loop goes on at 11.
QString ExpandHeaderFooterMacros(const QString& text, int page, const QString& pathName) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('{')) {
            out += text[i];
            continue;
        }
        qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
        // The end of the text stands for the missing brace, so the name is all that is left and
        // the loop ends after it.
        if (close < 0) close = text.size();
        out += MacroValue(text.mid(i + 1, close - i - 1).toLower(), page, pathName);
        i = close;
    }
    // The limit applies to the expanded text, not to what the user typed.
    return out.left(kMaxExpandedText);
}

QFont PrintFont(int points, int dpiY, int weight, bool italic) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // A point is 1/72 inch: 14 points at 600 dpi are 8400 / 72 = 116 pixels. Qt needs a pixel size
    // above zero, hence the lower bound.
    font.setPixelSize(std::max(1, points * dpiY / 72));
    font.setWeight(weight >= 900 ? QFont::Black : weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

HeaderFooterBand MakeHeaderFooterBand(const QString& text, const std::function<QString(const QString& part)>& expand) {
    HeaderFooterBand band;
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    band.split = bar >= 0;
    band.left = expand(band.split ? text.left(bar) : text);
    if (band.split) band.right = expand(text.mid(bar + 1));
    return band;
}

HeaderFooterBand ExpandHeaderFooterBand(const QString& text, int page, const QString& pathName) {
    return MakeHeaderFooterBand(text,
                                [&](const QString& part) { return ExpandHeaderFooterMacros(part, page, pathName); });
}

void DrawHeaderFooterBand(QPainter& painter, const QRect& band, const HeaderFooterBand& text) {
    const int flags = Qt::TextSingleLine | Qt::AlignVCenter;
    if (!text.split) {
        painter.drawText(band, flags | Qt::AlignHCenter, text.left);
        return;
    }
    // Both parts get the whole band, so a long one may run past the middle.
    painter.drawText(band, flags | Qt::AlignLeft, text.left);
    painter.drawText(band, flags | Qt::AlignRight, text.right);
}

void DrawHeaderFooterBand(QPainter& painter, const QRect& band, const QString& text) {
    DrawHeaderFooterBand(painter, band, MakeHeaderFooterBand(text, [](const QString& part) { return part; }));
}

void DrawPageHeaderFooter(QPainter& painter, QSize page, int dpiY, const HeaderFooterBand& header,
                          const HeaderFooterBand& footer) {
    // A page 6600 dots high at 600 dpi has a margin of 300 and 6000 printable dots; the footer
    // then covers rows 6300 to 6599, as the corners of this QRect are inclusive.
    const int margin = dpiY / 2;
    const int printable = page.height() - 2 * margin;
    painter.save();
    painter.setPen(Qt::black);
    painter.setFont(PrintFont(14, dpiY, 700));
    DrawHeaderFooterBand(painter, QRect(0, 0, page.width(), margin), header);
    painter.setFont(PrintFont(9, dpiY, 400, true));
    DrawHeaderFooterBand(painter, QRect(QPoint(0, margin + printable), QPoint(page.width() - 1, page.height() - 1)),
                         footer);
    painter.restore();
}
