/*
 * Replays the records of a parsed enhanced metafile on a QPainter. The player works out how the
 * picture's frame maps onto the target, then hands the records in order to the Do overload for
 * their type. State records change the current device state; drawing records read it and turn
 * logical coordinates into device pixels before painting. While a path is open, shapes are
 * gathered in it, and a later path record paints it or makes it the clip. Saving and restoring
 * copies the whole state, after which the painter's own clip has to be set again.
 */
#include "formats/qt/MetafilePlayer.h"
#include "ui/DibImage.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>
#include <vector>


namespace {

using namespace orv::meta;

// Values of the device context's settings.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int ALTERNATE = 1;
constexpr int AD_CLOCKWISE = 2;
constexpr int R2_NOP = 11;
constexpr int R2_COPYPEN = 13;
constexpr uint32_t TA_UPDATECP = 1;
// The alignments are field values, not single flags: center (6) contains the bit of right (2), and
// baseline (24) that of bottom (8). Mask first, then compare for equality.
constexpr uint32_t TA_HORIZONTAL_MASK = 6;
constexpr uint32_t TA_RIGHT = 2;
constexpr uint32_t TA_CENTER = 6;
constexpr uint32_t TA_VERTICAL_MASK = 24;
constexpr uint32_t TA_BOTTOM = 8;
constexpr uint32_t TA_BASELINE = 24;

// Records may ask for any amount of drawing; past this many points and rectangles in all, the
// rest of the picture is left out.
constexpr uint64_t kWorkBudget = 50'000'000;
// Saved states kept at most.
constexpr size_t kMaxSavedStates = 10'000;

// Red sits in the low byte: 0x00FF8000 becomes red 0, green 128, blue 255.
QColor ToColor(uint32_t colorRef) {
    if ((colorRef >> 24) == 1) return Qt::black;  // a palette index: no palette on this device
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

// Codes 11 and 13 have no case: Draw returns before asking for R2_NOP, and R2_COPYPEN is the plain
// painting of the default.
QPainter::CompositionMode Rop2Mode(int rop2) {
    switch (rop2) {
    case 1: return QPainter::RasterOp_ClearDestination;  // R2_BLACK
    case 2: return QPainter::RasterOp_NotSourceAndNotDestination;
    case 3: return QPainter::RasterOp_NotSourceAndDestination;
    case 4: return QPainter::RasterOp_NotSource;
    case 5: return QPainter::RasterOp_SourceAndNotDestination;
    case 6: return QPainter::RasterOp_NotDestination;
    case 7: return QPainter::RasterOp_SourceXorDestination;
    case 8: return QPainter::RasterOp_NotSourceOrNotDestination;
    case 9: return QPainter::RasterOp_SourceAndDestination;
    case 10: return QPainter::RasterOp_NotSourceXorDestination;
    case 12: return QPainter::RasterOp_NotSourceOrDestination;
    case 14: return QPainter::RasterOp_SourceOrNotDestination;
    case 15: return QPainter::RasterOp_SourceOrDestination;
    case 16: return QPainter::RasterOp_SetDestination;  // R2_WHITE
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// Raster operations of blits with a source, by the operation's index byte.
QPainter::CompositionMode SourceRopMode(uint8_t rop3) {
    switch (rop3) {
    case 0xEE: return QPainter::RasterOp_SourceOrDestination;          // SRCPAINT
    case 0x88: return QPainter::RasterOp_SourceAndDestination;         // SRCAND
    case 0x66: return QPainter::RasterOp_SourceXorDestination;         // SRCINVERT
    case 0x44: return QPainter::RasterOp_SourceAndNotDestination;      // SRCERASE
    case 0x33: return QPainter::RasterOp_NotSource;                    // NOTSRCCOPY
    case 0x11: return QPainter::RasterOp_NotSourceAndNotDestination;   // NOTSRCERASE
    case 0xBB: return QPainter::RasterOp_NotSourceOrDestination;       // MERGEPAINT
    case 0x99: return QPainter::RasterOp_NotSourceXorDestination;
    case 0x22: return QPainter::RasterOp_NotSourceAndDestination;
    case 0xDD: return QPainter::RasterOp_SourceOrNotDestination;
    default: return QPainter::CompositionMode_SourceOver;              // SRCCOPY and the rest
    }
}

// The byte is a truth table over pattern, source and destination. Mask 0xCC picks the entries
// where the source is 1, and 0x33 the matching ones where it is 0; if the two halves agree, the
// source has no say. For 0xF0 both give 0x30, so no source is needed; for 0xCC they are 0x33 and
// 0, so it is.
bool UsesSource(uint8_t rop3) { return ((rop3 & 0xCC) >> 2) != (rop3 & 0x33); }

// Serves both the selection of a stock brush and the lookup by index in BrushAt. Numbers without a
// case give white.
LogBrush StockBrush(uint32_t n) {
    LogBrush b;
    switch (n) {
    case 1: b.color = 0xC0C0C0; break;
    case 2: b.color = 0x808080; break;
    case 3: b.color = 0x404040; break;
    case 4: b.color = 0x000000; break;
    case 5: b.style = BS_NULL; break;
    default: b.color = 0xFFFFFF; break;  // WHITE_BRUSH, DC_BRUSH
    }
    return b;
}

// All that SaveDC copies and RestoreDC brings back. The open path and the object table are outside
// it, so restoring leaves them alone.
struct DcState {
    int32_t mapMode = MM_TEXT;
    QPointF windowOrg{0, 0}, windowExt{1, 1}, viewportOrg{0, 0}, viewportExt{1, 1};
    QTransform world;
    LogPen pen;                                 // BLACK_PEN
    LogBrush brush = StockBrush(0);             // WHITE_BRUSH
    LogFont font;                               // SYSTEM_FONT
    uint32_t textColor = 0x000000;
    uint32_t bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int polyFillMode = ALTERNATE;
    int rop2 = R2_COPYPEN;
    // Any value other than AD_CLOCKWISE counts as counter-clockwise.
    int arcDirection = 1;
    uint32_t textAlign = 0;
    QPointF current;
    // While this is false the whole canvas is open and the region below has no meaning.
    bool clipped = false;
    // Kept in device pixels, so later changes of the mapping do not move a clip already set.
    QRegion clip;  // device pixels of the target
};

// Holds references to the painter and the metafile, so both must outlive it. Work flows from Play
// to a Do overload, and for most shapes on through DrawLogical to Draw.
class Player {
public:
    Player(QPainter& painter, const orv::EnhMetafile& emf, const QRectF& target)
        : m_painter(painter), m_emf(emf), m_objects(emf.header.handles) {
        const orv::EnhMetaHeader& h = emf.header;
        // A device of 1920 pixels over 508000 micrometres has 1920 * 1000 / 508000, about 3.78
        // pixels per millimetre.
        m_pixelsPerMmX = h.devicePixelsX * 1000.0 / h.deviceMicronsX;
        m_pixelsPerMmY = h.devicePixelsY * 1000.0 / h.deviceMicronsY;
        // The frame (hundredths of a millimetre) in device pixels maps onto the target.
        const double left = h.frame.left * m_pixelsPerMmX / 100, top = h.frame.top * m_pixelsPerMmY / 100;
        // Widened to double before subtracting, so that far-apart edges do not overflow. At 3.78
        // pixels per millimetre a frame 10000 units wide is 100 mm, or 378 pixels.
        const double width = (double(h.frame.right) - h.frame.left) * m_pixelsPerMmX / 100;
        const double height = (double(h.frame.bottom) - h.frame.top) * m_pixelsPerMmY / 100;
        // An empty or reversed frame, or an empty target, has no usable scale; Play then draws
        // nothing.
        m_valid = width > 0 && height > 0 && target.width() > 0 && target.height() > 0;
        // Qt applies the left factor first: the frame's corner goes to the origin, the size is
        // scaled, and the result moves to the target's corner.
        if (m_valid)
            m_playback = QTransform::fromTranslate(-left, -top) *
                         QTransform::fromScale(target.width() / width, target.height() / height) *
                         QTransform::fromTranslate(target.x(), target.y());
        const QRect device = painter.device() ? QRect(0, 0, painter.device()->width(), painter.device()->height())
                                              : target.toAlignedRect();
        // Everything a region can touch. It bounds the regions built later and stands for "no
        // clip" when clips are combined.
        m_canvas = QRegion(device);
        // Upper limit for pen widths in DevicePen, taken from the canvas so that a huge scale
        // cannot ask for an unbounded stroke.
        m_maxStroke = 4.0 * (device.width() + device.height());
    }

    void Play() {
        if (!m_valid) return;
        m_painter.save();
        // Full() already ends in device pixels, so the caller's transform must not act a second
        // time. The target is therefore read in the painter's untransformed coordinates. The save
        // and restore around the loop give the caller's settings back.
        m_painter.resetTransform();
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        m_painter.setClipping(false);
        for (const Record& record : m_emf.records) {
            // The overload is picked by the record's type at compile time, so a new record type
            // needs a Do of its own.
            std::visit(
                [this](const auto& r) {
                    // A mapping that overflowed (extents scaled to nothing, transforms
                    // multiplied past the float range) draws nothing until it is set again.
                    if (DrawsOrClips(r) && !Finite(Full())) return;
                    Do(r);
                },
                record);
            // Tested after the record, so the one that passes the limit is still carried out in
            // full.
            if (m_work > kWorkBudget) break;
        }
        m_painter.restore();
    }

private:
    // --- Coordinates --------------------------------------------------------------------------

    template <typename T>
    static constexpr bool DrawsOrClips(const T&) {
        // Names the records that merely change state. They must run even while the mapping is not
        // finite, since one of them may put it right. A new state record has to be added here, or
        // it will be skipped in that condition.
        return !std::is_same_v<T, SetMapMode> && !std::is_same_v<T, SetExtent> && !std::is_same_v<T, ScaleExtent> &&
               !std::is_same_v<T, WorldTransform> && !std::is_same_v<T, SetState> && !std::is_same_v<T, SaveDC> &&
               !std::is_same_v<T, RestoreDC> && !std::is_same_v<T, CreateObject> &&
               !std::is_same_v<T, SelectObject> && !std::is_same_v<T, DeleteObject>;
    }
    static bool Finite(const QTransform& t) {
        for (double v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
            if (!std::isfinite(v)) return false;
        return true;
    }
    // Device polygons as whole pixels, kept far inside the int range.
    static QPolygon Pixels(const QPolygonF& polygon) {
        QPolygon out;
        out.reserve(polygon.size());
        for (const QPointF& p : polygon)
            out << QPoint(int(std::lround(std::clamp(p.x(), -1e8, 1e8))), int(std::lround(std::clamp(p.y(), -1e8, 1e8))));
        return out;
    }

    // Maps logical units to pixels of the recording device. In MM_TEXT both scales stay 1 and the
    // origins alone count.
    QTransform Page() const {
        double sx = 1, sy = 1;
        const int mode = s.mapMode;
        if (mode >= MM_LOMETRIC && mode <= MM_TWIPS) {
            // Indexed by the mode's distance from MM_LOMETRIC, so the order must follow the mode
            // numbers. The last three are units per inch divided by 25.4.
            static constexpr double unitsPerMm[] = {10, 100, 100 / 25.4, 1000 / 25.4, 1440 / 25.4};
            const double k = unitsPerMm[mode - MM_LOMETRIC];
            sx = m_pixelsPerMmX / k;
            // The metric and inch modes count y upwards, device pixels downwards, hence the minus.
            sy = -m_pixelsPerMmY / k;
        } else if (mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC) {
            sx = s.viewportExt.x() / s.windowExt.x();
            sy = s.viewportExt.y() / s.windowExt.y();
            if (mode == MM_ISOTROPIC) {
                // Both axes take the smaller scale but keep their own direction: scales of 2 and
                // -0.5 become 0.5 and -0.5.
                const double m = std::min(std::fabs(sx), std::fabs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
        }
        // The window origin lands on the viewport origin: with window origin 10, scale 2 and
        // viewport origin 5, x = 10 gives 20 + 5 - 20 = 5.
        return QTransform(sx, 0, 0, sy, s.viewportOrg.x() - s.windowOrg.x() * sx,
                          s.viewportOrg.y() - s.windowOrg.y() * sy);
    }
    // Applied from left to right: world, page, then playback. It is worked out afresh at each call
    // because state records may change the first two at any time.
    QTransform Full() const { return s.world * Page() * m_playback; }
    QPointF Dev(const QPointF& p) const { return Full().map(p); }
    static QPointF P(const Point& p) { return QPointF(p.x, p.y); }
    // Normalized, since records may give the corners in either order.
    static QRectF R(const Rect& r) { return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized(); }
    // One factor for both axes, the square root of the area's growth: scales of 2 and 8 give 4. A
    // pen has a single width and needs a single factor.
    double Scale() const { return std::sqrt(std::fabs(Full().determinant())); }

    // A logical rectangle as device pixels (right and bottom edges excluded).
    QRegion DeviceRegion(const QRectF& logical, const QTransform& map) const {
        if (!map.isRotating()) {
            const QRectF d = map.mapRect(logical);
            const QPolygon corners = Pixels(QPolygonF(QList<QPointF>{d.topLeft(), d.bottomRight()}));
            // QRect takes its second corner as inside, so one pixel is taken off: corners 10 and
            // 20 cover pixels 10 to 19.
            return QRegion(QRect(corners[0], corners[1] - QPoint(1, 1))).intersected(m_canvas);
        }
        return PolygonRegion(map.map(QPolygonF(logical)), Qt::OddEvenFill);
    }
    // The pixels of a device polygon on the canvas. The polygon is cut to the canvas first: a
    // region is built row by row, and a polygon millions of pixels tall would take its time.
    QRegion PolygonRegion(const QPolygonF& polygon, Qt::FillRule rule) const {
        // The margin of 2 puts the cut edges outside the canvas, where rounding them cannot change
        // visible pixels. The last intersection trims it off again.
        const QRectF canvas = QRectF(m_canvas.boundingRect()).adjusted(-2, -2, 2, 2);
        QPolygonF cut = polygon;
        if (!canvas.contains(polygon.boundingRect())) {
            QPainterPath path;
            path.addPolygon(polygon);
            path.setFillRule(rule);
            QPainterPath frame;
            frame.addRect(canvas);
            cut = path.intersected(frame).toFillPolygon();
        }
        return QRegion(Pixels(cut), rule).intersected(m_canvas);
    }
    QRegion RegionOf(const Region& rects, const QTransform& map) {
        m_work += rects.size();
        // United pairwise, so that a region of many rectangles does not grow one at a time.
        std::vector<QRegion> parts;
        parts.reserve(rects.size());
        for (const Rect& r : rects) parts.push_back(DeviceRegion(R(r), map));
        // Five parts become three, then two, then one; an odd one at the end is carried over.
        // Results go to index i / 2, never past the pair being read, so the halving works in
        // place.
        while (parts.size() > 1) {
            size_t kept = 0;
            for (size_t i = 0; i < parts.size(); i += 2)
                parts[kept++] = i + 1 < parts.size() ? parts[i].united(parts[i + 1]) : parts[i];
            parts.resize(kept);
        }
        return parts.empty() ? QRegion() : parts.front();
    }

    // --- Drawing ------------------------------------------------------------------------------

    QPen DevicePen() const {
        const uint32_t style = s.pen.style & PS_STYLE_MASK;
        if (style == PS_NULL) return Qt::NoPen;
        QPen pen(ToColor(s.pen.color));
        // A width of 3 at scale 2 gives 6 pixels; at scale 0.2 it gives 0.6, is raised to 1, and
        // the next line turns that into the one-pixel pen. The scaling is done here because the
        // paths are already in device pixels when stroked.
        double width = s.pen.width > 0 ? std::clamp(s.pen.width * Scale(), 1.0, m_maxStroke) : 0.0;
        pen.setWidthF(width <= 1.0 ? 0.0 : width);  // 0: one device pixel
        switch (style) {
        case PS_DASH: pen.setStyle(Qt::DashLine); break;
        case PS_DOT: pen.setStyle(Qt::DotLine); break;
        case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
        case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
        default: break;
        }
        switch (s.pen.style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: pen.setCapStyle(Qt::SquareCap); break;
        case PS_ENDCAP_FLAT: pen.setCapStyle(Qt::FlatCap); break;
        default: pen.setCapStyle(Qt::RoundCap); break;
        }
        switch (s.pen.style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: pen.setJoinStyle(Qt::BevelJoin); break;
        case PS_JOIN_MITER: pen.setJoinStyle(Qt::MiterJoin); break;
        default: pen.setJoinStyle(Qt::RoundJoin); break;
        }
        return pen;
    }

    QBrush BrushOf(const LogBrush& b) const {
        switch (b.style) {
        case BS_NULL: return Qt::NoBrush;
        case BS_HATCHED: {
            // In the order of the hatch numbers 0 to 5; a higher number is painted solid.
            static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                         Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            return QBrush(ToColor(b.color), b.hatch < 6 ? hatches[b.hatch] : Qt::SolidPattern);
        }
        case BS_PATTERN:
        case BS_DIBPATTERN:
        case BS_DIBPATTERNPT:
            // A pattern that is absent or does not decode falls back to the brush's plain colour.
            if (b.pattern) {
                const QImage image = orv::ui::DibToQImage(*b.pattern, orv::ui::DibAlpha::opaque);
                if (!image.isNull()) return QBrush(image);
            }
            return QBrush(ToColor(b.color));
        default: return QBrush(ToColor(b.color));
        }
    }

    // Fills and strokes a path given in device pixels, or adds it to the open path.
    void Draw(QPainterPath devicePath, bool fill, bool stroke) {
        // In an open path the fill and stroke wishes are dropped; the record that later uses the
        // path decides how it is painted.
        if (m_inPath) {
            m_path.addPath(devicePath);
            return;
        }
        if (s.rop2 == R2_NOP) return;
        m_painter.setCompositionMode(Rop2Mode(s.rop2));
        if (fill && s.brush.style != BS_NULL) {
            devicePath.setFillRule(s.polyFillMode == ALTERNATE ? Qt::OddEvenFill : Qt::WindingFill);
            // A hatch brush paints just its lines, so in opaque mode the gaps get the background
            // colour beforehand.
            if (s.brush.style == BS_HATCHED && s.bkMode == OPAQUE) m_painter.fillPath(devicePath, ToColor(s.bkColor));
            m_painter.fillPath(devicePath, BrushOf(s.brush));
        }
        if (stroke) {
            const QPen pen = DevicePen();
            if (pen.style() != Qt::NoPen) m_painter.strokePath(devicePath, pen);
        }
        // Text, region and gradient records paint without setting a mode and count on finding this
        // one.
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    void DrawLogical(const QPainterPath& logical, bool fill, bool stroke) { Draw(Full().map(logical), fill, stroke); }

    // Copies the state's clip to the painter. Whatever changes the clip in the state must call
    // this, or drawing goes on under the old one.
    void ApplyClip() {
        if (s.clipped)
            m_painter.setClipRegion(s.clip);
        else
            m_painter.setClipping(false);
    }
    // Without a clip the canvas is the starting point, so excluding a box at first use leaves the
    // canvas less that box. An unknown mode leaves the clip as it was.
    void CombineClip(const QRegion& region, int mode) {
        const QRegion current = s.clipped ? s.clip : m_canvas;
        switch (mode) {
        case RGN_AND: s.clip = current.intersected(region); break;
        case RGN_OR: s.clip = current.united(region); break;
        case RGN_XOR: s.clip = current.xored(region); break;
        case RGN_DIFF: s.clip = current.subtracted(region); break;
        case RGN_COPY: s.clip = region; break;
        default: return;
        }
        s.clipped = true;
        ApplyClip();
    }

    // The arc of the ellipse in `box` from the start radial to the end radial, counter-clockwise
    // as seen on the device unless the direction says otherwise.
    struct Arc {
        QRectF rect;
        double start = 0, sweep = 0;
        QPointF from, to;
    };
    std::optional<Arc> ArcOf(const Rect& box, const Point& start, const Point& end) const {
        Arc a;
        a.rect = R(box);
        const double rx = a.rect.width() / 2, ry = a.rect.height() / 2;
        // A flat box has no angles to measure, and the division below would be by zero.
        if (rx <= 0 || ry <= 0) return std::nullopt;
        const QPointF c = a.rect.center();
        // The points give directions and need not lie on the ellipse. Dividing by the radii yields
        // the ellipse's own parameter for the same ray; y is negated because Qt counts angles
        // counter-clockwise while y grows downwards.
        auto angle = [&](const Point& p) { return std::atan2(-(p.y - c.y()) / ry, (p.x - c.x()) / rx) * 180 / M_PI; };
        auto at = [&](double deg) {
            const double t = deg * M_PI / 180;
            return QPointF(c.x() + rx * std::cos(t), c.y() - ry * std::sin(t));
        };
        const double a0 = angle(start), a1 = angle(end);
        bool ccw = s.arcDirection != AD_CLOCKWISE;
        // A negative determinant means that the mapping mirrors the picture, so the turn has to be
        // reversed in logical space to look right on the device.
        if (Full().determinant() < 0) ccw = !ccw;
        // Adding 720 keeps the argument of fmod positive. From 0 to 90 degrees the sweep is 90
        // counter-clockwise, or -(630 mod 360) = -270 clockwise.
        a.sweep = ccw ? std::fmod(a1 - a0 + 720, 360) : -std::fmod(a0 - a1 + 720, 360);
        // Equal radials mean the whole ellipse, not an empty arc.
        if (a.sweep == 0) a.sweep = ccw ? 360 : -360;
        a.start = a0;
        a.from = at(a0);
        a.to = at(a0 + a.sweep);
        return a;
    }

    // --- Records ------------------------------------------------------------------------------

    void Do(const SetMapMode& r) {
        if (r.mode < MM_TEXT || r.mode > MM_ANISOTROPIC) return;
        s.mapMode = r.mode;
        // A later change to a scalable mode then starts from one to one.
        if (r.mode == MM_TEXT) s.windowExt = s.viewportExt = QPointF(1, 1);
    }
    void Do(const SetExtent& r) {
        const QPointF v = P(r.value);
        // Extents count in the two scalable modes alone, so the mode has to be set before them; an
        // extent record in another mode is dropped.
        const bool scalable = s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC;
        switch (r.which) {
        case SetExtent::WindowOrg: s.windowOrg = v; break;
        case SetExtent::ViewportOrg: s.viewportOrg = v; break;
        case SetExtent::OffsetWindowOrg: s.windowOrg += v; break;
        case SetExtent::OffsetViewportOrg: s.viewportOrg += v; break;
        case SetExtent::WindowExt:
            // Page divides by the window extent, so a zero is refused and the former value stays.
            if (scalable && r.value.x != 0 && r.value.y != 0) s.windowExt = v;
            break;
        case SetExtent::ViewportExt:
            if (scalable && r.value.x != 0 && r.value.y != 0) s.viewportExt = v;
            break;
        }
    }
    void Do(const ScaleExtent& r) {
        // A zero divisor cannot be used, and a zero factor would leave a zero extent for Page to
        // divide by.
        if (r.xDenom == 0 || r.yDenom == 0 || r.xNum == 0 || r.yNum == 0) return;
        if (s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC) return;
        QPointF& ext = r.viewport ? s.viewportExt : s.windowExt;
        // An extent of 300 scaled by 2 over 3 becomes 200.
        ext = QPointF(ext.x() * r.xNum / r.xDenom, ext.y() * r.yNum / r.yDenom);
    }
    void Do(const WorldTransform& r) {
        const QTransform x(r.xform.m11, r.xform.m12, r.xform.m21, r.xform.m22, r.xform.dx, r.xform.dy);
        switch (r.mode) {
        case MWT_IDENTITY: s.world.reset(); break;
        // With Qt's order the left factor acts first: here the new transform works on points
        // before the old one, in the next case after it.
        case MWT_LEFTMULTIPLY: s.world = x * s.world; break;
        case MWT_RIGHTMULTIPLY: s.world = s.world * x; break;
        default: s.world = x; break;
        }
    }
    void Do(const SetState& r) {
        // Background mode and raster operation are checked here. The others are stored as they
        // come and judged where they are used: any fill mode but ALTERNATE, for instance, means
        // winding.
        switch (r.which) {
        case SetState::BkMode:
            if (r.value == TRANSPARENT || r.value == OPAQUE) s.bkMode = int(r.value);
            break;
        case SetState::PolyFillMode: s.polyFillMode = int(r.value); break;
        case SetState::Rop2:
            if (r.value >= 1 && r.value <= 16) s.rop2 = int(r.value);
            break;
        case SetState::TextAlign: s.textAlign = r.value; break;
        case SetState::ArcDirection: s.arcDirection = int(r.value); break;
        case SetState::TextColor: s.textColor = r.value; break;
        case SetState::BkColor: s.bkColor = r.value; break;
        }
    }
    void Do(const SaveDC&) {
        if (m_saved.size() < kMaxSavedStates) m_saved.push_back(s);
    }
    void Do(const RestoreDC& r) {
        // Negative: that many states back; positive: the state saved as number n.
        int64_t keep = r.relative < 0 ? int64_t(m_saved.size()) + r.relative : int64_t(r.relative) - 1;
        if (r.relative == 0 || keep < 0 || keep >= int64_t(m_saved.size())) return;
        s = m_saved[size_t(keep)];
        // The restored state leaves the stack together with those saved after it. With three
        // saved, -1 gives keep = 2 and leaves two; 1 gives keep = 0 and empties the stack.
        m_saved.resize(size_t(keep));
        ApplyClip();
    }

    void Do(const CreateObject& r) {
        if (r.index < m_objects.size()) m_objects[r.index] = r.object;
    }
    void Do(const DeleteObject& r) {
        // An object that is still selected goes on working, since SelectObject copied it into the
        // state.
        if (r.index < m_objects.size()) m_objects[r.index].reset();
    }
    void Do(const SelectObject& r) {
        // Stock objects are marked by a flag in the index; the remaining bits are their number and
        // do not refer to the table.
        if (r.index & kStockObject) {
            const uint32_t n = r.index & ~kStockObject;
            // 0 to 5 and 18 are brushes, 6 to 8 and 19 pens. 15 is the stock palette and changes
            // nothing; the remaining numbers give the default font.
            if (n <= 5 || n == 18)
                s.brush = StockBrush(n);
            else if (n == 6)
                s.pen = LogPen{PS_SOLID, 0, 0xFFFFFF};
            else if (n == 7 || n == 19)
                s.pen = LogPen{};
            else if (n == 8)
                s.pen = LogPen{PS_NULL, 0, 0};
            else if (n != 15)
                s.font = LogFont{};
            return;
        }
        if (r.index >= m_objects.size() || !m_objects[r.index]) return;
        const Object& o = *m_objects[r.index];
        // The slot holds one kind of object, so at most one of these three lines takes effect.
        if (const auto* pen = std::get_if<LogPen>(&o)) s.pen = *pen;
        if (const auto* brush = std::get_if<LogBrush>(&o)) s.brush = *brush;
        if (const auto* font = std::get_if<LogFont>(&o)) s.font = *font;
    }

    void Do(const MoveTo& r) {
        s.current = P(r.p);
        // Starts a new figure, so the next segment is not joined to the previous one.
        if (m_inPath) m_path.moveTo(Dev(s.current));
    }
    void Do(const LineTo& r) {
        const QPointF to = P(r.p);
        if (m_inPath) {
            ContinuePath();
            m_path.lineTo(Dev(to));
        } else {
            QPainterPath line(s.current);
            line.lineTo(to);
            DrawLogical(line, false, true);
        }
        s.current = to;
    }
    // Starts a figure at the current position unless the open path already ends there.
    void ContinuePath() {
        const QPointF here = Dev(s.current);
        // The current position may date from before the path was begun, when the path itself is
        // still empty; the first segment then needs its own starting point.
        if (m_path.elementCount() == 0 || m_path.currentPosition() != here) m_path.moveTo(here);
    }

    // Polygons, polylines and plain Bezier curves neither read nor move the current position. The
    // two "To" kinds start from it and leave it at their last point.
    void Do(const Poly& r) {
        m_work += r.points.size();
        if (r.points.empty()) return;
        QPainterPath path;
        switch (r.kind) {
        case Poly::Polygon:
        case Poly::Polyline: {
            QPolygonF polygon;
            polygon.reserve(qsizetype(r.points.size()));
            for (const Point& p : r.points) polygon << P(p);
            if (r.kind == Poly::Polygon) {
                path.addPolygon(polygon);
                path.closeSubpath();
                return DrawLogical(path, true, true);
            }
            path.addPolygon(polygon);
            return DrawLogical(path, false, true);
        }
        case Poly::PolyBezier:
            path.moveTo(P(r.points[0]));
            // The first point is the start and each curve takes three more. Of eight points the
            // last is left over and ignored.
            for (size_t i = 1; i + 3 <= r.points.size(); i += 3)
                path.cubicTo(P(r.points[i]), P(r.points[i + 1]), P(r.points[i + 2]));
            return DrawLogical(path, false, true);
        case Poly::PolylineTo:
        case Poly::PolyBezierTo: {
            if (m_inPath) {
                ContinuePath();
            } else {
                path.moveTo(s.current);
            }
            QPainterPath& target = m_inPath ? m_path : path;
            // An open path holds device pixels, so points are mapped as they are added. A separate
            // path stays logical, and DrawLogical maps it once at the end.
            const QTransform map = m_inPath ? Full() : QTransform();
            if (r.kind == Poly::PolylineTo) {
                for (const Point& p : r.points) target.lineTo(map.map(P(p)));
                s.current = P(r.points.back());
            } else {
                size_t i = 0;
                for (; i + 3 <= r.points.size(); i += 3)
                    target.cubicTo(map.map(P(r.points[i])), map.map(P(r.points[i + 1])), map.map(P(r.points[i + 2])));
                // Points beyond the last full group of three do not count: with seven points i
                // ends at 6 and the position is the sixth. With fewer than three it stays.
                if (i > 0) s.current = P(r.points[i - 1]);
            }
            if (!m_inPath) DrawLogical(path, false, true);
            return;
        }
        }
    }
    void Do(const PolyPoly& r) {
        m_work += r.points.size() + r.counts.size();
        QPainterPath path;
        size_t at = 0;
        for (uint32_t count : r.counts) {
            // Compared with what is left instead of adding to the position, which could overflow.
            // A count that is too large ends the list, and the figures read before it are still
            // drawn.
            if (count > r.points.size() - at) break;
            QPolygonF polygon;
            polygon.reserve(qsizetype(count));
            for (size_t i = 0; i < count; ++i) polygon << P(r.points[at + i]);
            at += count;
            path.addPolygon(polygon);
            if (r.polygon) path.closeSubpath();
        }
        // Drawn as one path so that the fill rule works across figures: under ALTERNATE a polygon
        // inside another leaves a hole.
        DrawLogical(path, r.polygon, true);
    }
    void Do(const Shape& r) {
        QPainterPath path;
        const QRectF box = R(r.box);
        switch (r.kind) {
        case Shape::Rectangle: path.addRect(box); return DrawLogical(path, true, true);
        case Shape::Ellipse: path.addEllipse(box); return DrawLogical(path, true, true);
        case Shape::RoundRect:
            // The record gives the width and height of the corner's ellipse, Qt wants radii: 20
            // becomes 10.
            path.addRoundedRect(box, std::fabs(r.corner.x) / 2.0, std::fabs(r.corner.y) / 2.0);
            return DrawLogical(path, true, true);
        default: break;
        }
        const std::optional<Arc> arc = ArcOf(r.box, r.start, r.end);
        // With a flat box nothing is drawn, and ArcTo leaves the current position where it was.
        if (!arc) return;
        switch (r.kind) {
        case Shape::Arc:
            path.moveTo(arc->from);
            path.arcTo(arc->rect, arc->start, arc->sweep);
            return DrawLogical(path, false, true);
        case Shape::ArcTo:
            if (m_inPath) {
                ContinuePath();
                m_path.lineTo(Dev(arc->from));
                // The arc is built in logical units and mapped afterwards, so that a rotation
                // turns the ellipse too. connectPath then joins it to the open figure without
                // starting a new one.
                QPainterPath piece(arc->from);
                piece.arcTo(arc->rect, arc->start, arc->sweep);
                m_path.connectPath(Full().map(piece));
            } else {
                path.moveTo(s.current);
                path.lineTo(arc->from);
                path.arcTo(arc->rect, arc->start, arc->sweep);
                DrawLogical(path, false, true);
            }
            s.current = arc->to;
            return;
        case Shape::Chord:
            path.moveTo(arc->from);
            path.arcTo(arc->rect, arc->start, arc->sweep);
            path.closeSubpath();
            return DrawLogical(path, true, true);
        case Shape::Pie:
            // Starting at the centre makes arcTo add the first straight side; closing the figure
            // adds the second.
            path.moveTo(arc->rect.center());
            path.arcTo(arc->rect, arc->start, arc->sweep);
            path.closeSubpath();
            return DrawLogical(path, true, true);
        default: return;
        }
    }
    // Draws a line from the current position to the start of a circular arc, then the arc. Angles
    // are in degrees, counter-clockwise from the right, so sines are subtracted from y. The sweep
    // given to Qt is held to four full turns either way, 1440 degrees, which bounds the number of
    // curve pieces.
    void Do(const AngleArc& r) {
        const double radius = r.radius;
        const QRectF rect(r.center.x - radius, r.center.y - radius, 2 * radius, 2 * radius);
        const double t0 = r.startAngle * M_PI / 180, t1 = (r.startAngle + r.sweepAngle) * M_PI / 180;
        const QPointF from(r.center.x + radius * std::cos(t0), r.center.y - radius * std::sin(t0));
        QPainterPath path(s.current);
        path.lineTo(from);
        path.arcTo(rect, r.startAngle, std::clamp<double>(r.sweepAngle, -360 * 4, 360 * 4));
        if (m_inPath) {
            ContinuePath();
            m_path.connectPath(Full().map(path));
        } else {
            DrawLogical(path, false, true);
        }
        s.current = QPointF(r.center.x + radius * std::cos(t1), r.center.y - radius * std::sin(t1));
    }
    void Do(const SetPixel& r) {
        const QPointF d = Dev(P(r.p));
        if (!std::isfinite(d.x()) || !std::isfinite(d.y())) return;
        // Covers one device pixel at any scale: 12.7 falls into pixel 12. It neither joins an open
        // path nor obeys the drawing mode.
        m_painter.fillRect(QRectF(std::floor(d.x()), std::floor(d.y()), 1, 1), ToColor(r.color));
    }

    // A path is gathered between Begin and End. Filling, stroking and clipping work after End and
    // use the path up, so a second such record finds it empty.
    void Do(const PathOp& r) {
        switch (r.kind) {
        case PathOp::Begin:
            m_inPath = true;
            m_path = QPainterPath();
            break;
        case PathOp::End: m_inPath = false; break;
        case PathOp::Close:
            if (m_inPath) m_path.closeSubpath();
            break;
        case PathOp::Abort:
            m_inPath = false;
            m_path = QPainterPath();
            break;
        // Nothing to do, as Qt fills and strokes curves as they are.
        case PathOp::Flatten: break;
        case PathOp::Widen:
            if (!m_inPath && !m_path.isEmpty()) {
                QPainterPathStroker stroker(DevicePen());
                // DevicePen reports width 0 for its one-pixel pen, so the outline is given at
                // least one pixel here.
                stroker.setWidth(std::max(1.0, DevicePen().widthF()));
                m_path = stroker.createStroke(m_path);
            }
            break;
        case PathOp::Fill:
        case PathOp::Stroke:
        case PathOp::StrokeAndFill:
            if (!m_inPath) {
                const QPainterPath path = m_path;
                m_path = QPainterPath();
                // The path is already in device pixels, so it goes to Draw and not through
                // DrawLogical, which would map it twice.
                Draw(path, r.kind != PathOp::Stroke, r.kind != PathOp::Fill);
            }
            break;
        case PathOp::SelectClip:
            if (!m_inPath) {
                QPainterPath path = m_path;
                m_path = QPainterPath();
                path.setFillRule(s.polyFillMode == ALTERNATE ? Qt::OddEvenFill : Qt::WindingFill);
                CombineClip(PolygonRegion(path.toFillPolygon(), path.fillRule()), r.clipMode);
            }
            break;
        }
    }

    void Do(const ClipRect& r) {
        const QRegion rect = DeviceRegion(R(r.box), Full());
        CombineClip(rect, r.exclude ? RGN_DIFF : RGN_AND);
    }
    void Do(const OffsetClip& r) {
        if (!s.clipped) return;
        // An offset has no position of its own. Subtracting the mapped origin removes the
        // translation: with scale 2 and shift 30, an offset of 5 gives 40 - 30 = 10.
        const QPointF d = Dev(P(r.offset)) - Dev(QPointF(0, 0));
        s.clip.translate(int(std::lround(std::clamp(d.x(), -1e6, 1e6))), int(std::lround(std::clamp(d.y(), -1e6, 1e6))));
        ApplyClip();
    }
    void Do(const SelectClip& r) {
        if (!r.region) {
            // Copying with no region removes the clip; other modes without a region change
            // nothing.
            if (r.mode == RGN_COPY) {
                s.clipped = false;
                ApplyClip();
            }
            return;
        }
        // A region in device units belongs to the recording device, so the world and page mappings
        // are left out and the playback transform alone applies.
        CombineClip(RegionOf(*r.region, r.deviceUnits ? m_playback : Full()), r.mode);
    }
    void Do(const RegionPaint& r) {
        const QRegion region = RegionOf(*r.region, Full());
        QPainterPath path;
        path.addRegion(region);
        // Paint takes the selected brush, the other kinds the one named in the record. Without a
        // usable brush, Fill and Frame draw nothing; Invert does not need one.
        const std::optional<LogBrush> brush = r.kind == RegionPaint::Paint ? std::optional(s.brush) : BrushAt(r.brush);
        switch (r.kind) {
        case RegionPaint::Fill:
        case RegionPaint::Paint:
            if (brush && brush->style != BS_NULL) m_painter.fillPath(path, BrushOf(*brush));
            break;
        case RegionPaint::Frame: {
            if (!brush || brush->style == BS_NULL) break;
            const QPointF size = Full().map(QPointF(r.frameSize.x, r.frameSize.y)) - Full().map(QPointF(0, 0));
            // The frame is at least one pixel thick, however small the scale, and at most 4096.
            const int fx = int(std::lround(std::clamp(std::fabs(size.x()), 1.0, 4096.0)));
            const int fy = int(std::lround(std::clamp(std::fabs(size.y()), 1.0, 4096.0)));
            QRegion inner;
            for (const QRect& rect : region) inner += rect.adjusted(fx, fy, -fx, -fy);
            QPainterPath frame;
            frame.addRegion(region.subtracted(inner));
            m_painter.fillPath(frame, BrushOf(*brush));
            break;
        }
        case RegionPaint::Invert:
            // The mode inverts what is there, so the white passed below does not matter.
            m_painter.setCompositionMode(QPainter::RasterOp_NotDestination);
            m_painter.fillPath(path, Qt::white);
            m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            break;
        }
    }
    // Empty when the index is outside the table, the slot is free or it holds a pen or a font.
    std::optional<LogBrush> BrushAt(uint32_t index) const {
        if (index & kStockObject) return StockBrush(index & ~kStockObject);
        if (index < m_objects.size() && m_objects[index])
            if (const auto* brush = std::get_if<LogBrush>(&*m_objects[index])) return *brush;
        return std::nullopt;
    }

    void Do(const Text& r);
    void Do(const Blit& r);
    void Do(const Gradient& r);

    QPainter& m_painter;
    const orv::EnhMetafile& m_emf;
    // Slots by object index, their number fixed by the header. An empty one was not created yet or
    // has been deleted.
    std::vector<std::optional<Object>> m_objects;
    DcState s;
    std::vector<DcState> m_saved;
    bool m_inPath = false;
    QPainterPath m_path;  // device pixels
    QTransform m_playback;
    QRegion m_canvas;
    double m_pixelsPerMmX = 1, m_pixelsPerMmY = 1;
    double m_maxStroke = 1;
    bool m_valid = false;
    // Running total of points, rectangles, characters and blitted pixels, which Play compares with
    // kWorkBudget.
    uint64_t m_work = 0;
};

void Player::Do(const Text& r) {
    // The extra 1 makes empty strings count too.
    m_work += r.text.size() + 1;
    const QTransform full = Full();
    const QString text = QString::fromUtf16(r.text.data(), qsizetype(r.text.size()));
    // Painted before the test for empty text, since such a record may serve just to fill its box.
    if (r.options & ETO_OPAQUE) {
        QPainterPath box;
        box.addRect(R(r.box));
        m_painter.fillPath(full.map(box), ToColor(s.bkColor));
    }
    if (text.isEmpty()) return;

    // Glyphs are drawn upright in device pixels, at the size the transform gives the font.
    const double xScale = std::hypot(full.m11(), full.m12()), yScale = std::hypot(full.m21(), full.m22());
    double em = 12;
    // A negative height is the em size itself: -10 at scale 2 gives 20 pixels. A positive one is a
    // cell height: 10 gives 16. Height 0 keeps the default of 12.
    if (s.font.height < 0) em = -double(s.font.height) * yScale;
    if (s.font.height > 0) em = s.font.height * yScale * 0.8;  // a cell height holds the internal leading too
    // Text below one pixel is skipped. Written with a negation so that a size that is not a number
    // ends here as well.
    if (!(em >= 1)) return;
    QFont font;
    if (!s.font.faceName.empty())
        font.setFamily(QString::fromUtf16(s.font.faceName.data(), qsizetype(s.font.faceName.size())));
    font.setPixelSize(int(std::lround(std::min(em, 4096.0))));
    // Weight 0 means unspecified and becomes 400, the normal weight; Qt accepts 1 to 1000.
    font.setWeight(QFont::Weight(std::clamp(s.font.weight > 0 ? s.font.weight : 400, 1, 1000)));
    font.setItalic(s.font.italic);
    font.setUnderline(s.font.underline);
    font.setStrikeOut(s.font.strikeOut);
    const QFontMetricsF metrics(font);

    // x[i] is the left edge of character i and the last entry the total width. Spacings of 10 and
    // 12 at scale 2 give 0, 20, 44. Characters without a recorded spacing take the font's own.
    std::vector<double> x(size_t(text.size()) + 1, 0.0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const double advance = size_t(i) < r.dx.size() ? r.dx[size_t(i)] * xScale : metrics.horizontalAdvance(text[i]);
        x[size_t(i) + 1] = x[size_t(i)] + advance;
    }
    const double width = x.back();
    double dx = 0, dy = 0;
    switch (s.textAlign & TA_HORIZONTAL_MASK) {
    case TA_RIGHT: dx = -width; break;
    case TA_CENTER: dx = -width / 2; break;
    default: break;
    }
    // Qt draws from the baseline, so dy says how far the baseline lies below the reference point:
    // the ascent for top alignment, minus the descent for bottom.
    switch (s.textAlign & TA_VERTICAL_MASK) {
    case TA_BASELINE: break;
    case TA_BOTTOM: dy = -metrics.descent(); break;
    default: dy = metrics.ascent(); break;
    }
    const bool updateCp = (s.textAlign & TA_UPDATECP) != 0;
    // With the update flag the text starts at the current position and the record's own point is
    // ignored.
    const QPointF reference = full.map(updateCp ? s.current : P(r.reference));
    if (!std::isfinite(reference.x()) || !std::isfinite(reference.y())) return;

    m_painter.save();
    // Must come before the transform is set, because the region is in device pixels and Qt reads a
    // clip through the transform in force.
    if (r.options & ETO_CLIPPED) m_painter.setClipRegion(DeviceRegion(R(r.box), full), Qt::IntersectClip);
    // Escapement is in tenths of a degree counter-clockwise, while Qt turns clockwise: 900 becomes
    // -90. The rotation comes first, so the text turns about its reference point.
    m_painter.setTransform(QTransform().rotate(-s.font.escapement / 10.0) * QTransform::fromTranslate(reference.x(), reference.y()));
    // Not needed when the record's own box has already been painted.
    if (s.bkMode == OPAQUE && !(r.options & ETO_OPAQUE))
        m_painter.fillRect(QRectF(dx, dy - metrics.ascent(), width, metrics.ascent() + metrics.descent()), ToColor(s.bkColor));
    m_painter.setFont(font);
    m_painter.setPen(ToColor(s.textColor));
    // Without recorded spacings the string is drawn whole, which keeps the font's kerning and
    // shaping; otherwise each character goes to its computed place.
    if (r.dx.empty()) {
        m_painter.drawText(QPointF(dx, dy), text);
    } else {
        for (qsizetype i = 0; i < text.size(); ++i) m_painter.drawText(QPointF(dx + x[size_t(i)], dy), QString(text[i]));
    }
    m_painter.restore();
    // The width is in device pixels and the current position in logical units, hence the division:
    // 44 pixels at scale 2 move it by 22. Right-aligned text moves it back, centred text not at
    // all.
    if (updateCp && xScale > 0) {
        const double advance = (s.textAlign & TA_HORIZONTAL_MASK) == TA_RIGHT    ? -width
                               : (s.textAlign & TA_HORIZONTAL_MASK) == TA_CENTER ? 0
                                                                                 : width;
        s.current.rx() += advance / xScale;
    }
}

void Player::Do(const Blit& r) {
    // The index is the third byte of the code: 0x00CC0020 gives 0xCC.
    const uint8_t rop3 = uint8_t(r.rop >> 16);
    QPainterPath box;
    box.addRect(QRectF(r.dest.x, r.dest.y, r.destSize.x, r.destSize.y).normalized());
    const QPainterPath device = Full().map(box);
    ++m_work;

    if (!r.image || (!r.alphaBlend && !UsesSource(rop3))) {
        // Operations on the pattern (the current brush) and the destination alone.
        QBrush brush = BrushOf(s.brush);
        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
        switch (rop3) {
        case 0x00: brush = Qt::black; break;                                   // BLACKNESS
        case 0xFF: brush = Qt::white; break;                                   // WHITENESS
        case 0x55: brush = Qt::white; mode = QPainter::RasterOp_NotDestination; break;  // DSTINVERT
        case 0xAA: return;                                                     // the destination as it is
        case 0x5A: mode = QPainter::RasterOp_SourceXorDestination; break;     // PATINVERT
        case 0x0F: mode = QPainter::RasterOp_NotSource; break;
        case 0xA0: mode = QPainter::RasterOp_SourceAndDestination; break;
        case 0xFA: mode = QPainter::RasterOp_SourceOrDestination; break;
        default: break;                                                        // PATCOPY
        }
        // Tested after the switch, so that blackness, whiteness and inversion, which bring their
        // own brush, work even with an empty brush selected.
        if (brush.style() == Qt::NoBrush) return;
        m_painter.setCompositionMode(mode);
        m_painter.fillPath(device, brush);
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }

    const auto alpha = r.alphaBlend && r.sourceAlpha ? orv::ui::DibAlpha::premultiplied : orv::ui::DibAlpha::opaque;
    QImage image = orv::ui::DibToQImage(*r.image, alpha);
    if (image.isNull() || r.destSize.x == 0 || r.destSize.y == 0) return;
    // Sixty-four pixels count as one unit of work: a 1024 x 1024 picture adds 16384.
    m_work += uint64_t(image.width()) * image.height() / 64;
    const int sw = std::abs(r.srcSize.x), sh = std::abs(r.srcSize.y);
    // Rows may be counted from the bottom: in a picture 100 high, 30 rows from row 10 start at 100
    // - 10 - 30 = 60 from the top.
    const double top = r.sourceFromTop ? r.src.y : double(image.height()) - r.src.y - sh;
    const QRectF source(r.src.x, top, sw, sh);
    // Differing signs of the two sizes mirror the picture.
    const bool mirrorX = (r.destSize.x < 0) != (r.srcSize.x < 0), mirrorY = (r.destSize.y < 0) != (r.srcSize.y < 0);
    if (mirrorX || mirrorY) {
        // The source part is cut out before mirroring, for in a mirrored whole picture it would
        // lie elsewhere. The copy is then drawn in full.
        image = image.copy(QRectF(image.rect()).intersected(source).toAlignedRect()).mirrored(mirrorX, mirrorY);
        if (image.isNull()) return;
    }
    const QRectF from = (mirrorX || mirrorY) ? QRectF(image.rect()) : source;
    m_painter.save();
    // Set so that the picture is placed in logical units and follows any rotation of the mapping.
    m_painter.setTransform(Full());
    m_painter.setCompositionMode(r.alphaBlend ? QPainter::CompositionMode_SourceOver : SourceRopMode(rop3));
    if (r.alphaBlend) m_painter.setOpacity(r.constantAlpha / 255.0);
    m_painter.drawImage(QRectF(r.dest.x, r.dest.y, r.destSize.x, r.destSize.y).normalized(), image, from);
    m_painter.restore();
}

void Player::Do(const Gradient& r) {
    auto color = [&](uint32_t i) {
        // Channels have 16 bits and the high byte is used: 0xFF00 becomes 255.
        const Gradient::Vertex& v = r.vertices[i];
        return QColor(v.red >> 8, v.green >> 8, v.blue >> 8);
    };
    const QTransform full = Full();
    const size_t per = r.mode == Gradient::Triangle ? 3 : 2;
    m_work += r.indices.size();
    // Indices left over after the last full pair or triple are ignored.
    for (size_t i = 0; i + per <= r.indices.size(); i += per) {
        const uint32_t a = r.indices[i], b = r.indices[i + 1];
        QPainterPath path;
        if (r.mode == Gradient::Triangle) {
            // Shading across a triangle has no Qt brush: its mean colour stands in.
            const uint32_t c = r.indices[i + 2];
            QPolygonF triangle;
            triangle << P(r.vertices[a].p) << P(r.vertices[b].p) << P(r.vertices[c].p);
            path.addPolygon(triangle);
            path.closeSubpath();
            const QColor ca = color(a), cb = color(b), cc = color(c);
            m_painter.fillPath(full.map(path), QColor((ca.red() + cb.red() + cc.red()) / 3,
                                                      (ca.green() + cb.green() + cc.green()) / 3,
                                                      (ca.blue() + cb.blue() + cc.blue()) / 3));
            continue;
        }
        const QPointF pa = P(r.vertices[a].p), pb = P(r.vertices[b].p);
        path.addRect(QRectF(pa, pb).normalized());
        // The end point differs from the first corner along one axis, so the colour changes in
        // that direction and stays even across it.
        const QPointF end = r.mode == Gradient::RectH ? QPointF(pb.x(), pa.y()) : QPointF(pa.x(), pb.y());
        QLinearGradient gradient(full.map(pa), full.map(end));
        gradient.setColorAt(0, color(a));
        gradient.setColorAt(1, color(b));
        m_painter.fillPath(full.map(path), gradient);
    }
}

}  // namespace

// The player is built for one run. The painter comes back with the settings it had, since Play
// saves and restores them.
void PlayEnhMetaFile(QPainter& painter, const orv::EnhMetafile& emf, const QRectF& target) {
    Player(painter, emf, target).Play();
}
