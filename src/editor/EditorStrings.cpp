/*
 * Loads a string-table entry, fills in its arguments and converts it for Qt.
 */
#include "editor/EditorStrings.h"

#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"

namespace editor {

QString Text(uint32_t id, std::initializer_list<orv::TextArg> args) {
    return orv::ToQString(orv::FormatText(orv::LoadString(id), args));
}

}  // namespace editor
