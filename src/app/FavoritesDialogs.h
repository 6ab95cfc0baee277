#pragma once
// The favorites dialogs: Add Favorite (1201) and Rename Favorite (1351) ask for a shortcut's
// name; Modify Favorites (1303) renames and deletes shortcuts in a working copy that the caller
// takes back after OK.

#include <QStringList>

#include "ui/VtDialog.h"

inline constexpr int kFavoriteNameMax = 50;

// Add (1201) and Rename (1351): the name field (5497, at most 50 characters) and the document
// named in the introduction (5696, its "%s" filled once, in lower case).
class CDialFavoriteName : public CVtDialog {
    Q_OBJECT
public:
    CDialFavoriteName(int templateId, QWidget* parent);
    QString m_strShortcutName;
    QString m_strDocumentName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};

class CDialAddFavorite : public CDialFavoriteName {
    Q_OBJECT
public:
    explicit CDialAddFavorite(QWidget* parent = nullptr);
};

class CDialRenameFavorite : public CDialFavoriteName {
    Q_OBJECT
public:
    explicit CDialRenameFavorite(QWidget* parent = nullptr);
};

class CDialModifyFavorites : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialModifyFavorites(QWidget* parent = nullptr);
    // The working copy ("name|path" entries), filled by the caller before DoModal.
    QStringList m_astrFavorites;
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnRename();
    void OnDelete();
    void FillList(int select);
    void UpdateButtons();
};
