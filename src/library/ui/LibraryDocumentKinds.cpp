/*
 * Ties two template positions to factories that make a new document and view per call.
 */
#include "library/ui/LibraryDocumentKinds.h"

#include <QtGlobal>

#include "app/DocTemplates.h"
#include "library/ui/FileCulDoc.h"
#include "library/ui/FileCulView.h"
#include "library/ui/FileExeDoc.h"
#include "library/ui/FileExeView.h"

// Q_INIT_RESOURCE has to expand outside any namespace, hence this file-level function.
static void InitLibraryDocumentResources() { Q_INIT_RESOURCE(library_ui); }

void RegisterLibraryDocumentKinds() {
    InitLibraryDocumentResources();  // menus of the library and program windows
    RegisterDocumentKind(kTplCursorLibrary, {[] { return new CFileCulDoc; }, [] { return new CFileCulView; }, {}});
    RegisterDocumentKind(kTplProgramFile, {[] { return new CFileExeDoc; }, [] { return new CFileExeView; }, {}});
}
