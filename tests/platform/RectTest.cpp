/*
 * Checks a rectangle whose right and bottom edges lie just outside it, first its size, hit testing
 * and emptiness, then combining, moving and resizing, then its limits. The last test carries the
 * same rectangle through Qt's types and back, along with UTF-8 text and file paths.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/QtConvert.h"
#include "platform/core/Rect.h"

namespace {

TEST(Rect, EdgesAreExclusive) {
    const Rect r(10, 20, 30, 50);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 30);
    struct Pt {
        int x, y;
        bool inside;
    };
    for (const Pt& p : {Pt{10, 20, true}, Pt{29, 49, true}, Pt{30, 20, false}, Pt{10, 50, false},
                        Pt{9, 20, false}, Pt{10, 19, false}}) {
        EXPECT_EQ(r.PtInRect(p.x, p.y), p.inside) << p.x << "," << p.y;
    }
    EXPECT_TRUE(Rect(5, 5, 5, 9).IsEmpty());
    // A right edge left of the left one counts as empty too, not just zero width.
    EXPECT_TRUE(Rect(5, 5, 4, 9).IsEmpty());
    EXPECT_FALSE(Rect(5, 5, 6, 6).IsEmpty());
}

TEST(Rect, IntersectUnionNormalize) {
    struct Case {
        Rect a, b, intersection, unionRect;
        bool intersects;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, {0, 0, 15, 15}, true},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, {0, 0, 20, 10}, false},  // touching edges
        {{0, 0, 10, 10}, {3, 3, 3, 8}, {0, 0, 0, 0}, {0, 0, 10, 10}, false},    // empty operand
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        // Starts from a fresh rectangle per row, so an empty overlap must come out as all zeros.
        Rect r;
        EXPECT_EQ(r.Intersect(c.a, c.b), c.intersects);
        EXPECT_EQ(r, c.intersection);
        Rect u;
        u.Union(c.a, c.b);
        EXPECT_EQ(u, c.unionRect);
    }
    // Both axes are reversed here: 10 > 2 and 8 > 3, so each pair is swapped.
    Rect n(10, 8, 2, 3);
    n.Normalize();
    EXPECT_EQ(n, Rect(2, 3, 10, 8));
    n.Offset(-2, 1);
    EXPECT_EQ(n, Rect(0, 4, 8, 9));
    n.Inflate(1, 2);
    EXPECT_EQ(n, Rect(-1, 2, 9, 11));
    n.Deflate(1, 2);
    EXPECT_EQ(n, Rect(0, 4, 8, 9));
}

TEST(Rect, ExtremeValuesSaturate) {
    Rect r(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    // The true width, 2^32 - 1, does not fit an int and is clamped.
    EXPECT_EQ(r.Width(), INT_MAX);
    // Left becomes INT_MIN + INT_MAX = -1 while right stays clamped; inflating then takes left to
    // -1 - INT_MAX, exactly INT_MIN.
    r.Offset(INT_MAX, 0);
    EXPECT_EQ(r.right, INT_MAX);
    r.Inflate(INT_MAX, 0);
    EXPECT_EQ(r, Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
}

TEST(QtConvert, RectanglesStringsAndPaths) {
    const Rect r(10, 20, 30, 50);
    const QRect q = orv::ToQRect(r);
    EXPECT_EQ(q.left(), 10);
    EXPECT_EQ(q.right(), 29);  // QRect's right edge is the last pixel
    EXPECT_EQ(q.bottom(), 49);
    EXPECT_EQ(orv::ToRect(q), r);
    EXPECT_TRUE(orv::ToRect(QRect()).IsEmpty());

    const std::string utf8 = "Curseur \xC3\xA9t\xC3\xA9";
    EXPECT_EQ(orv::ToQString(utf8), QString::fromUtf8("Curseur été"));
    EXPECT_EQ(orv::ToStdString(orv::ToQString(utf8)), utf8);
    const std::filesystem::path p = std::filesystem::path("dir") / "\xC3\xA9.cur";
    EXPECT_EQ(orv::PathToQString(p), QString::fromUtf8("dir/é.cur"));
    EXPECT_EQ(orv::QStringToPath(orv::PathToQString(p)), p);
}

}  // namespace
