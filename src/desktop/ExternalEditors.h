#pragma once
// The image editors installed beside the program that Open With offers. Of the editors the
// program knows only The GIMP exists on this desktop (found on PATH); the others and the host
// plug-in folders are Windows programs: their finders answer "not found" (an empty path).

#include <QString>
#include <QStringList>

// The program-wide lists filled once at start: an editor's program path and its name at the
// same index.
extern QStringList g_astrEditorPaths;
extern QStringList g_astrEditorNames;

// Appends, for each editor found, its path and its name, in the order Photoshop, Expression
// Design, Paint Shop Pro, The GIMP.
void FindExternalEditors(QStringList& paths, QStringList& names);

QString FindPhotoshopPath();
QString FindExpressionDesignPath();
QString FindPaintShopProPath();
// The first of the GIMP's program names found on PATH.
QString FindGimpPath();
// The sibling icon editor.
QString FindSiblingEditorPath();
QString GetPhotoshopPluginFolder();
QString GetIllustratorPluginFolder();

// Starts the editor of the lists at the index on the file, directly (no shell); false when the
// index is outside the lists or the program could not be started.
bool StartExternalEditor(int index, const QString& file);
