#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ui/PrintHeaderFooter.h"
#include "util/Texts.h"

TEST(PrintHeaderFooter, MacrosAreReplaced) {
    struct Case {
        const char* text;
        int page;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"{FileName} - page {PAGE}", 2, "/home/user/Cursors/arrow.cur", "arrow.cur - page 2"},
        {"{pathname}", 1, "/home/user/Cursors/arrow.cur", "/home/user/Cursors/arrow.cur"},
        {"{pathname}", 1, "", "(untitled)"},
        {"{filename}", 1, "", "(untitled)"},
        {"{filename}", 1, "arrow.cur", "arrow.cur"},
        {"{} and {author}", 1, "", "##UNKNOWN MACRO## and ##UNKNOWN MACRO##"},
        {"no braces at all", 7, "", "no braces at all"},
        {"a lone } stays", 1, "", "a lone } stays"},
        {"Page {page}{page}", 12, "", "Page 1212"},
        {"left|right {page}", 3, "", "left|right 3"},
        // A "{" without its "}" takes the rest of the text as its name.
        {"ends with {page", 4, "", "ends with 4"},
        {"open { brace", 1, "", "open ##UNKNOWN MACRO##"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandHeaderFooterMacros(QString::fromUtf8(c.text), c.page, QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.expected))
            << c.text;
}

TEST(PrintHeaderFooter, DateAndTimeAreTheProgramsFormats) {
    // The texts of now, read around the expansion (a minute may turn in between).
    uint16_t date = 0, time = 0;
    GetCurrentDosDateTime(date, time);
    const QString before = QString::fromStdString(FormatDosDate(date));
    const QString expanded = ExpandHeaderFooterMacros(QStringLiteral("{date}|{DATE}"), 1, {});
    GetCurrentDosDateTime(date, time);
    const QString after = QString::fromStdString(FormatDosDate(date));
    EXPECT_TRUE(expanded == before + "|" + before || expanded == after + "|" + after) << expanded.toStdString();
    const QString t = ExpandHeaderFooterMacros(QStringLiteral("{time}"), 1, {});
    EXPECT_FALSE(t.isEmpty());
    EXPECT_FALSE(t.contains('{'));
    EXPECT_TRUE(t.contains(':')) << t.toStdString();
}

// A text with a bar prints its two parts at the two ends of the band; without a bar it is centred.
TEST(PrintHeaderFooter, BarSplitsTheBand) {
    auto inkColumns = [](const QString& text) {
        QImage image(400, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(PrintFont(14, 96, 700));
        DrawHeaderFooterBand(p, QRect(0, 0, 400, 40), text);
        p.end();
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return std::pair{first, last};
    };
    const auto [leftA, rightA] = inkColumns(QStringLiteral("AB|CD"));
    EXPECT_LT(leftA, 10);
    EXPECT_GT(rightA, 390);
    const auto [leftC, rightC] = inkColumns(QStringLiteral("ABCD"));
    EXPECT_GT(leftC, 150);
    EXPECT_LT(rightC, 250);
}

// The user's text is split at its bar before the names go in: a file or folder name holding "|",
// "%1" or "&" prints whole in its part and never moves the band's split.
TEST(PrintHeaderFooter, ANameWithABarNeverSplitsTheBand) {
    const QString path = QStringLiteral("/home/user/a | b/a & |%1 new.cur");
    struct Case {
        const char* text;
        bool split;
        QString left, right;
    };
    const Case cases[] = {
        {"{filename}", false, QStringLiteral("a & |%1 new.cur"), {}},
        {"{pathname}|Page {page}", true, path, QStringLiteral("Page 2")},
        {"Page {page}|{filename}", true, QStringLiteral("Page 2"), QStringLiteral("a & |%1 new.cur")},
        {"{filename}|", true, QStringLiteral("a & |%1 new.cur"), {}},
        // Only the user's first bar splits; a second one is text of the right part.
        {"x|{page}|y", true, QStringLiteral("x"), QStringLiteral("2|y")},
    };
    for (const Case& c : cases) {
        const HeaderFooterBand band = ExpandHeaderFooterBand(QString::fromUtf8(c.text), 2, path);
        EXPECT_EQ(band.split, c.split) << c.text;
        EXPECT_EQ(band.left, c.left) << c.text;
        EXPECT_EQ(band.right, c.right) << c.text;
    }

    // Printed: the header of that name is one centred run of ink, nowhere near the edges.
    QImage page(800, 1000, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    DrawPageHeaderFooter(p, page.size(), 96, ExpandHeaderFooterBand(QStringLiteral("{filename}"), 1, path),
                         ExpandHeaderFooterBand(QStringLiteral("{pathname}|{page}"), 1, path));
    p.end();
    int first = -1, last = -1;
    for (int x = 0; x < page.width(); ++x)
        for (int y = 0; y < 48; ++y)
            if (qGray(page.pixel(x, y)) < 128) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    EXPECT_GT(first, 200);
    EXPECT_LT(last, 600);
    EXPECT_NEAR((first + last) / 2, 400, 20);
}
