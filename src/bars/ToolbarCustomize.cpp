/*
 * Edits the main toolbar's list of button codes through two list widgets. m_codes is the master
 * copy: adding, removing, moving and resetting change it and then call Changed, which rebuilds
 * both lists through Fill and hands the codes to m_changed if that is set. Row n of the current
 * list stands for m_codes[n], so the handlers use its rows directly as indexes. The dialog keeps
 * no copy of the earlier codes, so closing it undoes nothing.
 */
#include "bars/ToolbarCustomize.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "settings/AppTexts.h"
#include "bars/MainToolbar.h"

namespace {

// code indexes the button table directly, so it must lie in 0 to kMainToolbarEntries - 1. It is
// also stored under UserRole, because a row of the available list does not tell which code it
// shows.
QListWidgetItem* ButtonItem(int code) {
    const MainToolbarButton& entry = kMainToolbarButtons[code];
    auto* item = new QListWidgetItem(AppText(kMainToolbarTextFirst + entry.text));
    item->setData(Qt::UserRole, code);
    const QImage image = MainToolbarImage(entry.image, 0);
    if (code != 0 && !image.isNull()) item->setIcon(QIcon(QPixmap::fromImage(image)));
    return item;
}

}  // namespace

CToolbarCustomizeDialog::CToolbarCustomizeDialog(const std::vector<int>& codes, QWidget* parent)
    : QDialog(parent), m_codes(codes) {
    setWindowTitle(QStringLiteral("Customize Toolbar"));
    auto* grid = new QGridLayout(this);
    m_pAvailable = new QListWidget(this);
    m_pCurrent = new QListWidget(this);
    m_pAvailable->setIconSize(QSize(kMainToolbarImageSize, kMainToolbarImageSize));
    m_pCurrent->setIconSize(QSize(kMainToolbarImageSize, kMainToolbarImageSize));
    // With its list as buddy the label underlines its letter (else it shows the "&") and Alt+letter
    // goes to the list.
    const auto label = [this](const QString& text, QListWidget* list) {
        auto* l = new QLabel(text, this);
        l->setBuddy(list);
        return l;
    };
    grid->addWidget(label(QStringLiteral("A&vailable toolbar buttons:"), m_pAvailable), 0, 0);
    grid->addWidget(label(QStringLiteral("Current toolbar b&uttons:"), m_pCurrent), 0, 2);
    grid->addWidget(m_pAvailable, 1, 0);
    grid->addWidget(m_pCurrent, 1, 2);
    auto* middle = new QVBoxLayout;
    auto* add = new QPushButton(QStringLiteral("&Add ->"), this);
    auto* remove = new QPushButton(QStringLiteral("<- &Remove"), this);
    middle->addStretch();
    middle->addWidget(add);
    middle->addWidget(remove);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    auto* right = new QVBoxLayout;
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    auto* reset = new QPushButton(QStringLiteral("R&eset"), this);
    auto* up = new QPushButton(QStringLiteral("Move &Up"), this);
    auto* down = new QPushButton(QStringLiteral("Move &Down"), this);
    for (QPushButton* b : {close, reset, up, down}) right->addWidget(b);
    right->addStretch();
    grid->addLayout(right, 1, 3);
    connect(add, &QPushButton::clicked, this, &CToolbarCustomizeDialog::AddSelected);
    connect(remove, &QPushButton::clicked, this, &CToolbarCustomizeDialog::RemoveSelected);
    connect(up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(reset, &QPushButton::clicked, this, &CToolbarCustomizeDialog::Reset);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The double-clicked item is not passed on; the handlers work on the list's current item.
    connect(m_pAvailable, &QListWidget::itemDoubleClicked, this, &CToolbarCustomizeDialog::AddSelected);
    connect(m_pCurrent, &QListWidget::itemDoubleClicked, this, &CToolbarCustomizeDialog::RemoveSelected);
    // Fill and not Changed: opening the dialog alters no codes, so there is nothing to hand over.
    Fill(0);
}

void CToolbarCustomizeDialog::Fill(int currentRow) {
    m_pAvailable->clear();
    m_pCurrent->clear();
    // The separator is always available; each other entry once, while it is not on the bar.
    m_pAvailable->addItem(ButtonItem(0));
    for (int code = 1; code < kMainToolbarEntries; ++code)
        if (std::find(m_codes.begin(), m_codes.end(), code) == m_codes.end()) m_pAvailable->addItem(ButtonItem(code));
    for (const int code : m_codes) m_pCurrent->addItem(ButtonItem(code));
    m_pAvailable->setCurrentRow(0);
    // Removing the last of five buttons asks for row 4, which becomes row 3. The empty check is
    // needed because std::clamp must not get an upper bound below its lower one.
    if (!m_codes.empty()) m_pCurrent->setCurrentRow(std::clamp(currentRow, 0, static_cast<int>(m_codes.size()) - 1));
}

void CToolbarCustomizeDialog::Changed(int currentRow) {
    Fill(currentRow);
    if (m_changed) m_changed(m_codes);
}

void CToolbarCustomizeDialog::AddSelected() {
    QListWidgetItem* item = m_pAvailable->currentItem();
    if (!item) return;
    const int at = m_pCurrent->currentRow() < 0 ? static_cast<int>(m_codes.size()) : m_pCurrent->currentRow();
    // The code is read before Changed runs, since rebuilding the lists deletes the item. The new
    // button goes in before the selected one, or at the end when none is selected.
    m_codes.insert(m_codes.begin() + at, item->data(Qt::UserRole).toInt());
    Changed(at);
}

void CToolbarCustomizeDialog::RemoveSelected() {
    const int row = m_pCurrent->currentRow();
    if (row < 0 || row >= static_cast<int>(m_codes.size())) return;
    m_codes.erase(m_codes.begin() + row);
    Changed(row);
}

void CToolbarCustomizeDialog::MoveSelected(int delta) {
    const int row = m_pCurrent->currentRow();
    const int to = row + delta;
    // The test of row matters when moving down: with nothing selected row is -1 and to would be 0,
    // which looks like a valid place.
    if (row < 0 || to < 0 || to >= static_cast<int>(m_codes.size())) return;
    std::swap(m_codes[static_cast<size_t>(row)], m_codes[static_cast<size_t>(to)]);
    Changed(to);
}

void CToolbarCustomizeDialog::Reset() {
    m_codes = GetDefaultMainToolbarButtons(true);
    Changed(0);
}
