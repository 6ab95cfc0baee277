/*
 * Clears the target bitmap before each attempt, so a retry after a failed read never starts with
 * leftovers of the last one.
 */
#include "imagedoc/DroppedPicture.h"

#include "cursor/FilePreview.h"
#include "image/Cdib.h"
#include "imagedoc/DibDoc.h"
#include "platform/QtConvert.h"

bool LoadDroppedPicture(QString& path, CDIB& picture) {
    if (path.isEmpty()) return false;
    for (;;) {
        picture.Clear();
        if (LoadFilePreviewDib(orv::ToStdString(path), picture) && !picture.IsEmpty()) return true;
        if (!AskLoadErrorRetry(path)) return false;
    }
}
