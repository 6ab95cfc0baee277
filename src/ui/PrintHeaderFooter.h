#pragma once
// Header and footer texts of printed pages: the macros in braces ({date}, {time}, {filename},
// {pathname}, {page}) filled in just before a page prints, and the two bands they print in.
// Every view that prints uses these.

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QPainter;

// Replaces each "{name}" (name compared lower-cased): date and time now (or those of the print
// under way on this thread), the file name or full
// path of `pathName` ("(untitled)" when it is empty), the page number; any other name, the
// empty one included, becomes "##UNKNOWN MACRO##". A "{" without its "}" takes the rest of the
// text as its name; a lone "}" stays.
QString ExpandHeaderFooterMacros(const QString& text, int page, const QString& pathName);

// The moment a print starts, as {date} and {time} show it (DOS date and time).
struct PrintMoment {
    uint16_t date = 0, time = 0;
};
PrintMoment CurrentPrintMoment();
// Tests set the clock CurrentPrintMoment reads (empty: the system's clock), so that a print can
// span many ticks without taking long.
void SetPrintClockHook(std::function<PrintMoment()> hook);
// While it lives, {date} and {time} expanded on this thread are those of `moment`: every page of
// a print carries the moment the print started, however long its pages take.
class CPrintMomentScope {
public:
    explicit CPrintMomentScope(const PrintMoment& moment);
    ~CPrintMomentScope();
    CPrintMomentScope(const CPrintMomentScope&) = delete;
    CPrintMomentScope& operator=(const CPrintMomentScope&) = delete;

private:
    std::optional<PrintMoment> m_previous;
};

// Arial of that many points at `dpiY` dots per inch (cell height), the weight as a font weight
// value (400 normal, 700 bold, 900 black).
QFont PrintFont(int points, int dpiY, int weight, bool italic = false);

// A header or footer as it prints: the user's text split at its first "|" into a part drawn at
// the left and a part drawn at the right (no bar: one part, centred), then each part's macros
// filled in. What the macros put in (a file name holding "|") never splits the band again.
struct HeaderFooterBand {
    bool split = false;
    QString left;   // without a bar: the whole text
    QString right;
};
HeaderFooterBand MakeHeaderFooterBand(const QString& text, const std::function<QString(const QString& part)>& expand);
// The same with the macros of a page of the document at `pathName`.
HeaderFooterBand ExpandHeaderFooterBand(const QString& text, int page, const QString& pathName);

// One line in a band: centred, or the left part left-aligned and the right part right-aligned.
void DrawHeaderFooterBand(QPainter& painter, const QRect& band, const HeaderFooterBand& text);
// A text without macros (a "|" in it splits the band).
void DrawHeaderFooterBand(QPainter& painter, const QRect& band, const QString& text);

// The header (14 points bold) in the half inch above and the footer (9 points italic) in the half
// inch below the printable height of a page of `page` dots at `dpiY`.
void DrawPageHeaderFooter(QPainter& painter, QSize page, int dpiY, const HeaderFooterBand& header,
                          const HeaderFooterBand& footer);
