#pragma once
// File-dialog filters: the program's "description|patterns|..." lists as Qt's file dialogs take
// them.

#include <QString>

// A filter text "description|patterns|..." as the file dialogs of Qt take it; patterns match
// names in either case.
QString ToQtFileFilter(const QString& pipeFilter);
// The entry at that position of a Qt filter (entries separated by ";;"), or an empty text.
QString QtFilterEntry(const QString& qtFilter, int index);
