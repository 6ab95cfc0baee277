#pragma once
// Customize Buttons: the main toolbar's buttons and the ones it can take (entries 1 to 28 of the
// button table, and the separator), moved in and out and up and down, or reset to the default
// layout. Every change is handed over at once (the frame applies and saves it).

#include <QDialog>

#include <functional>
#include <vector>

class QListWidget;
class QPushButton;

class CToolbarCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    CToolbarCustomizeDialog(const std::vector<int>& codes, QWidget* parent = nullptr);

    const std::vector<int>& Codes() const { return m_codes; }
    std::function<void(const std::vector<int>&)> m_changed;

    // The buttons, as the dialog's own buttons do them (tests call them).
    void AddSelected();
    void RemoveSelected();
    void MoveSelected(int delta);
    void Reset();
    QListWidget* AvailableList() const { return m_pAvailable; }
    QListWidget* CurrentList() const { return m_pCurrent; }

private:
    void Fill(int currentRow);
    void Changed(int currentRow);
    std::vector<int> m_codes;
    QListWidget* m_pAvailable;
    QListWidget* m_pCurrent;
};
