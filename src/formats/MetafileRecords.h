#pragma once
// The drawing records of a metafile after parsing: plain values, every count and index already
// checked against the bytes they came from, so that a player only draws. Enhanced metafiles map
// onto these records directly; Windows metafiles are converted to them (object slots become
// explicit indices, regions are resolved where they are used).
//
// Coordinates are logical units of the recording device, widened to 32 bits. Colours are
// COLORREF values (0x00BBGGRR).

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "image/PackedDib.h"
#include "platform/core/Rect.h"

namespace orv::meta {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point&) const = default;
};

// x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy
struct Xform {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

// Rectangles of a region, in the units the record says. Records share one region rather than
// copy it: a Windows metafile may use one region object many times.
using Region = std::vector<Rect>;
using RegionRef = std::shared_ptr<const Region>;

// ---------------------------------------------------------------------------------------------
// Objects

enum PenStyle : uint32_t {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
    PS_STYLE_MASK = 0x0F,
    PS_ENDCAP_SQUARE = 0x100,
    PS_ENDCAP_FLAT = 0x200,
    PS_ENDCAP_MASK = 0xF00,
    PS_JOIN_BEVEL = 0x1000,
    PS_JOIN_MITER = 0x2000,
    PS_JOIN_MASK = 0xF000,
};

struct LogPen {
    uint32_t style = PS_SOLID;
    int32_t width = 0;  // logical units; 0 is one device pixel
    uint32_t color = 0;
};

enum BrushStyle : uint32_t {
    BS_SOLID = 0,
    BS_NULL = 1,
    BS_HATCHED = 2,
    BS_PATTERN = 3,
    BS_DIBPATTERN = 5,
    BS_DIBPATTERNPT = 6,
};

struct LogBrush {
    uint32_t style = BS_SOLID;
    uint32_t color = 0;
    uint32_t hatch = 0;                         // HS_ value of a hatched brush
    std::shared_ptr<const PackedDib> pattern;  // pattern brushes (null: drawn solid)
};

struct LogFont {
    int32_t height = 0;  // < 0: character height, > 0: cell height, 0: default
    int32_t width = 0;
    int32_t escapement = 0;  // tenths of a degree
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t charSet = 0;
    std::u16string faceName;
};

// One entry of the object table.
using Object = std::variant<LogPen, LogBrush, LogFont, Palette>;

// Stock objects are selected by this bit and their number (WHITE_BRUSH 0 ... DC_PEN 19).
constexpr uint32_t kStockObject = 0x80000000u;
constexpr uint32_t kLastStockObject = 19;

// ---------------------------------------------------------------------------------------------
// Records

enum MapMode : int32_t {
    MM_TEXT = 1,
    MM_LOMETRIC = 2,
    MM_HIMETRIC = 3,
    MM_LOENGLISH = 4,
    MM_HIENGLISH = 5,
    MM_TWIPS = 6,
    MM_ISOTROPIC = 7,
    MM_ANISOTROPIC = 8,
};

struct SetMapMode {
    int32_t mode = MM_TEXT;
};

// Window and viewport: origins and extents set, origins moved.
struct SetExtent {
    enum Which { WindowOrg, WindowExt, ViewportOrg, ViewportExt, OffsetWindowOrg, OffsetViewportOrg } which;
    Point value;
};

struct ScaleExtent {
    bool viewport = false;
    int32_t xNum = 1, xDenom = 1, yNum = 1, yDenom = 1;
};

enum WorldTransformMode : uint32_t { MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3, MWT_SET = 4 };

struct WorldTransform {
    Xform xform;
    uint32_t mode = MWT_SET;
};

// Settings of the device context that take one value.
struct SetState {
    enum Which { BkMode, PolyFillMode, Rop2, TextAlign, ArcDirection, TextColor, BkColor } which;
    uint32_t value = 0;
};

struct SaveDC {};
struct RestoreDC {
    int32_t relative = -1;
};

struct CreateObject {
    uint32_t index = 0;
    Object object;
};
struct SelectObject {
    uint32_t index = 0;  // may carry kStockObject
};
struct DeleteObject {
    uint32_t index = 0;
};

struct MoveTo {
    Point p;
};
struct LineTo {
    Point p;
};

struct Poly {
    enum Kind { Polygon, Polyline, PolyBezier, PolylineTo, PolyBezierTo } kind = Polygon;
    std::vector<Point> points;
};

// Several polygons or polylines: counts[i] points each, in order; the counts add up to the
// number of points.
struct PolyPoly {
    bool polygon = true;
    std::vector<uint32_t> counts;
    std::vector<Point> points;
};

struct Shape {
    enum Kind { Rectangle, Ellipse, RoundRect, Arc, ArcTo, Chord, Pie } kind = Rectangle;
    Rect box;
    Point corner;  // RoundRect: width and height of the corner ellipse
    Point start;   // arcs: the start and end radials
    Point end;
};

struct AngleArc {
    Point center;
    uint32_t radius = 0;
    float startAngle = 0;  // degrees
    float sweepAngle = 0;
};

struct SetPixel {
    Point p;
    uint32_t color = 0;
};

struct PathOp {
    enum Kind { Begin, End, Close, Fill, Stroke, StrokeAndFill, Abort, SelectClip, Flatten, Widen } kind = Begin;
    int32_t clipMode = 0;  // SelectClip: RGN_ mode
};

enum RegionMode : int32_t { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

struct ClipRect {
    bool exclude = false;
    Rect box;
};
struct OffsetClip {
    Point offset;
};
// A clip region combined with the current one. `deviceUnits`: the rectangles are device units
// of the recording device (enhanced metafiles), else logical units (Windows metafiles). No
// region with RGN_COPY removes the clip.
struct SelectClip {
    int32_t mode = RGN_COPY;
    bool deviceUnits = true;
    RegionRef region;  // null: no region
};

// Regions drawn with a brush (logical units).
struct RegionPaint {
    enum Kind { Fill, Frame, Invert, Paint } kind = Fill;
    RegionRef region;  // never null
    uint32_t brush = 0;    // Fill and Frame: the brush's object index; Paint uses the current brush
    Point frameSize;       // Frame: width and height of the border
};

enum TextOptions : uint32_t { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };

struct Text {
    Point reference;
    uint32_t options = 0;
    Rect box;  // ETO_OPAQUE / ETO_CLIPPED rectangle
    std::u16string text;
    std::vector<int32_t> dx;  // empty, or one advance per character (logical units)
};

// Every transfer of pixels: pattern blits (no image), bit blits, stretches, DIB transfers and
// alpha blends. The destination is logical; the source is in image pixels counted from the
// top when `sourceFromTop`, else from the bottom (DIB calls).
struct Blit {
    Point dest;
    Point destSize;
    Point src;
    Point srcSize;
    uint32_t rop = 0x00CC0020;  // ternary raster operation
    std::shared_ptr<const PackedDib> image;
    bool sourceFromTop = true;
    bool alphaBlend = false;
    uint8_t constantAlpha = 255;
    bool sourceAlpha = false;  // premultiplied alpha in the image
};

// Gradient fills: rectangles between two vertices (horizontal or vertical), or triangles of
// three; every index is below the number of vertices.
struct Gradient {
    enum Mode : uint32_t { RectH = 0, RectV = 1, Triangle = 2 } mode = RectH;
    struct Vertex {
        Point p;
        uint16_t red = 0, green = 0, blue = 0, alpha = 0;  // 16-bit colour components
    };
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // 2 per rectangle, 3 per triangle
};

using Record = std::variant<SetMapMode, SetExtent, ScaleExtent, WorldTransform, SetState, SaveDC, RestoreDC,
                            CreateObject, SelectObject, DeleteObject, MoveTo, LineTo, Poly, PolyPoly, Shape, AngleArc,
                            SetPixel, PathOp, ClipRect, OffsetClip, SelectClip, RegionPaint, Text, Blit, Gradient>;

}  // namespace orv::meta
