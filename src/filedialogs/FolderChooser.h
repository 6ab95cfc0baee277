#pragma once
// The program's folder chooser (Qt's own file dialog showing folders only, under a short title):
// the text above the folders says what the folder is for; a typed folder is taken relative to
// the folder the chooser shows, never to the program's working folder; a folder that does not
// exist is refused with the typing back in the name field.

#include <QFileDialog>
#include <QString>

class QWidget;

class CFolderChooser : public QFileDialog {
public:
    CFolderChooser(QWidget* owner, const QString& text, const QString& start);
    // The chosen folder as an absolute path; empty until a folder was accepted.
    QString ChosenFolder() const { return m_strChosen; }
    void accept() override;

private:
    QString m_strChosen;
};

// Runs the chooser: the absolute path of an existing folder, or empty when cancelled.
QString ChooseFolder(QWidget* owner, const QString& text, const QString& start);
