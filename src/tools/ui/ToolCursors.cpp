/*
 * Turns a cursor id into a mouse cursor: the hot spot comes from the tool table, the picture from
 * a PNG resource. A finished cursor is cached by id. An unknown id or an unreadable picture gives
 * the arrow, which is not cached, so the next call tries again.
 */
#include "tools/ui/ToolCursors.h"

#include <QImage>
#include <QPixmap>
#include <map>

#include "platform/core/ResourceStore.h"
#include "tools/DrawTool.h"
#include "ui/UiResources.h"

void InitToolsUiResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(tools_ui);
        return true;
    }();
    (void)done;
}

QCursor GetDrawToolCursor(int cursorId) {
    if (cursorId == kCursorSizeAll) return QCursor(Qt::SizeAllCursor);
    static std::map<int, QCursor> cache;
    if (auto it = cache.find(cursorId); it != cache.end()) return it->second;
    InitToolsUiResources();
    QPoint hot;
    bool known = false;
    // The search runs to the end, so when tools share an id the last one's hot spot counts.
    for (int tool = 0; tool < kDrawToolCount; ++tool)
        if (GetDrawToolInfo(tool)->cursorId == cursorId) {
            hot = QPoint(GetDrawToolInfo(tool)->hotX, GetDrawToolInfo(tool)->hotY);
            known = true;
        }
    if (!known) return QCursor(Qt::ArrowCursor);
    QImage image;
    const QByteArray data = orv::ui::FindResourceData(RT_GROUP_CURSOR, static_cast<uint32_t>(cursorId));
    if (!data.isEmpty()) image.loadFromData(data, "png");
    if (image.isNull()) return QCursor(Qt::ArrowCursor);
    const QCursor cursor(QPixmap::fromImage(image), hot.x(), hot.y());
    cache.emplace(cursorId, cursor);
    return cursor;
}
