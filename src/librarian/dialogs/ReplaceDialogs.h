#pragma once
// The replace confirmations: a file (1360) or a folder (1361) that already exists where an item
// goes. Six answers, each ending the dialog with its id; the remembered "to all" answers live in
// librarian/core/ReplaceAnswer.

#include <QIcon>
#include <QString>

#include "ui/VtDialog.h"

// What both confirmations show and how their six buttons end them.
class CReplaceConfirmDialog : public CVtDialog {
    Q_OBJECT
public:
    CReplaceConfirmDialog(const orv::ui::DialogTemplate& tpl, QWidget* parent);
    QString m_strName, m_strFolder;
    QString m_strExistingSize, m_strExistingDate;
    QString m_strIncomingSize, m_strIncomingDate;

    void OnCommand(int id, int code, QWidget* control) override;
};

class CDialConfirmFileReplace : public CReplaceConfirmDialog {
    Q_OBJECT
public:
    explicit CDialConfirmFileReplace(QWidget* parent = nullptr);
    QIcon m_hIconExisting;
    QIcon m_hIconIncoming;

protected:
    bool OnInitDialog() override;
};

class CDialConfirmFolderReplace : public CReplaceConfirmDialog {
    Q_OBJECT
public:
    explicit CDialConfirmFolderReplace(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};

// True: replace `existing` by `incoming`; false: skip (or stop, when g_bReplaceCancelled is set
// afterwards). A remembered "to all" answer decides without showing the dialog.
bool ConfirmFileReplace(const QString& incoming, const QString& existing);
bool ConfirmFolderReplace(const QString& incoming, const QString& existing);
