/*
 * Loads mouse cursors from PNG resources, pairs each with a hot spot from a fixed table and keeps
 * them in a cache by id. The getters of program cursors go through FromSlot, which loads on first
 * use, so LoadAppCursors only does that work ahead of time and the getters still work after
 * FreeAppCursors. The standard cursors are built from Qt's shapes and bypass the cache. A hook
 * lets the busy cursor code set and restore Qt's override cursor.
 */
#include "ui/AppCursors.h"

#include "platform/core/BusyCursor.h"
#include "ui/UiResources.h"

#include <QApplication>

#include <QImage>
#include <QPixmap>
#include <map>
#include <optional>

namespace {

struct CursorInfo {
    int id;
    QPoint hotSpot;
};

// Every program cursor with the point that acts.
const CursorInfo kCursors[] = {
    {5195, {0, 0}},   {5196, {0, 0}},   {5198, {0, 0}},   {5197, {0, 0}},   {5199, {6, 1}},   {5200, {0, 0}},
    {5222, {0, 0}},   {1442, {1, 30}},  {5229, {15, 15}}, {5221, {0, 0}},   {5223, {0, 0}},
    {5201, {15, 15}}, {5230, {1, 30}},
};

// The map is built on the first call, so it is ready however early a cursor is asked for.
std::map<int, std::optional<QCursor>>& CursorCache() {
    static std::map<int, std::optional<QCursor>> cache;
    return cache;
}

// An id outside the table acts at its top left corner, while 1442, for example, acts at (1, 30).
QPoint HotSpotOf(int id) {
    for (const CursorInfo& info : kCursors)
        if (info.id == id) return info.hotSpot;
    return {0, 0};
}

// The slot of that id, loaded first when it is empty; a cursor that fails to load stays
// empty and is tried again next time.
QCursor FromSlot(int id) {
    // Indexing creates an empty slot even when loading then fails, which is why IsAppCursorLoaded
    // tests the value and not just the entry.
    auto& slot = CursorCache()[id];
    if (!slot) {
        bool found = false;
        QCursor cursor = LoadAppCursor(id, &found);
        // The arrow goes back to the caller without being stored, or it would block later tries.
        if (!found) return cursor;
        slot = cursor;
    }
    return *slot;
}

}  // namespace

QCursor LoadAppCursor(int id, bool* found) {
    const QByteArray data = orv::ui::FindResourceData(RT_GROUP_CURSOR, static_cast<uint32_t>(id));
    QImage image;
    if (!data.isEmpty()) image.loadFromData(data, "png");
    if (found) *found = !image.isNull();
    if (image.isNull()) return QCursor(Qt::ArrowCursor);
    const QPoint hot = HotSpotOf(id);
    return QCursor(QPixmap::fromImage(image), hot.x(), hot.y());
}

void LoadAppCursors() {
    for (const CursorInfo& info : kCursors) FromSlot(info.id);
}

void FreeAppCursors() { CursorCache().clear(); }

bool IsAppCursorLoaded(int id) {
    auto it = CursorCache().find(id);
    return it != CursorCache().end() && it->second.has_value();
}

QCursor GetDragMoveCursor() { return FromSlot(5195); }
QCursor GetDragCopyCursor() { return FromSlot(5196); }
QCursor GetDragMoveManyCursor() { return FromSlot(5198); }
QCursor GetDragCopyManyCursor() { return FromSlot(5197); }
QCursor GetHandCursor() { return FromSlot(5199); }
QCursor GetAppCursor5200() { return FromSlot(5200); }
QCursor GetAppCursor5222() { return FromSlot(5222); }
QCursor GetAppCursor1442() { return FromSlot(1442); }
QCursor GetAppCursor5229() { return FromSlot(5229); }
QCursor GetAppCursor5221() { return FromSlot(5221); }
QCursor GetAppCursor5223() { return FromSlot(5223); }

QCursor GetStdCursorArrow() { return QCursor(Qt::ArrowCursor); }
QCursor GetStdCursorIBeam() { return QCursor(Qt::IBeamCursor); }
QCursor GetStdCursorWait() { return QCursor(Qt::WaitCursor); }
QCursor GetStdCursorCross() { return QCursor(Qt::CrossCursor); }
QCursor GetStdCursorUpArrow() { return QCursor(Qt::UpArrowCursor); }
QCursor GetStdCursorSizeNWSE() { return QCursor(Qt::SizeFDiagCursor); }
QCursor GetStdCursorSizeNESW() { return QCursor(Qt::SizeBDiagCursor); }
QCursor GetStdCursorSizeWE() { return QCursor(Qt::SizeHorCursor); }
QCursor GetStdCursorSizeNS() { return QCursor(Qt::SizeVerCursor); }
QCursor GetStdCursorSizeAll() { return QCursor(Qt::SizeAllCursor); }
QCursor GetStdCursorNo() { return QCursor(Qt::ForbiddenCursor); }
QCursor GetStdCursorAppStarting() { return QCursor(Qt::BusyCursor); }
QCursor GetStdCursorHelp() { return QCursor(Qt::WhatsThisCursor); }

namespace {

class QtBusyCursorHook : public orv::BusyCursorHook {
public:
    // Qt keeps override cursors on a stack, so every Begin needs its own Restore; a missing one
    // leaves the busy cursor showing.
    void Begin(bool appStarting) override {
        QApplication::setOverrideCursor(appStarting ? Qt::BusyCursor : Qt::WaitCursor);
    }
    void Restore() override { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void InstallBusyCursorHook() {
    // Static, because only the hook's address is handed over and it must outlive this call.
    static QtBusyCursorHook hook;
    orv::SetBusyCursorHook(&hook);
}
