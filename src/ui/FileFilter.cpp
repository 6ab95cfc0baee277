/*
 * Converts the program's filter lists to Qt's form, picks single entries out of the result, and
 * sets minimum widths for two boxes of Qt's own file dialog. The width calculation relies on the
 * "description (patterns)" form, because it cuts each entry at its last " (" to measure the
 * description alone.
 */
#include "ui/FileFilter.h"

#include <QComboBox>
#include <QFileDialog>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

QString ToQtFileFilter(const QString& pipeFilter) {
    const QStringList fields = pipeFilter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype k = 0; k + 1 < fields.size(); k += 2) {
        // An empty description ends the list, so the closing bars of "A|*.a||" add no entry; a
        // last field without a partner is dropped.
        if (fields[k].isEmpty()) break;
        QString patterns = fields[k + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The patterns are written in capitals; files here are named in any case.
        QStringList both;
        for (const QString& p : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // "*.CUR;*.ANI" becomes "*.cur *.CUR *.ani *.ANI".
            both << p.toLower();
            if (p != QLatin1String("*.*")) both << p;
        }
        both.removeDuplicates();
        QString description = fields[k];
        // Qt reads the patterns from the parentheses, so those in the description turn into square
        // brackets.
        description.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
        out << QStringLiteral("%1 (%2)").arg(description, both.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral(";;"));
}

QString QtFilterEntry(const QString& qtFilter, int index) {
    return qtFilter.split(QStringLiteral(";;")).value(index);
}

void KeepFileDialogBoxesWhole(QFileDialog* dialog) {
    // These are object names inside Qt's own dialog; a dialog without such widgets is left alone.
    if (auto* lookIn = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo")))
        lookIn->setMinimumWidth(lookIn->minimumSizeHint().width());
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (!types) return;
    int widest = 0;
    for (int i = 0; i < types->count(); ++i) {
        QString name = types->itemText(i);
        if (const qsizetype patterns = name.lastIndexOf(QStringLiteral(" (")); patterns > 0) name.truncate(patterns);
        widest = std::max(widest, types->fontMetrics().horizontalAdvance(name));
    }
    QStyleOptionComboBox option;
    option.initFrom(types);
    const QSize text(widest, types->fontMetrics().height());
    // The style adds the frame and the arrow to the bare text width.
    types->setMinimumWidth(types->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, types).width());
}
