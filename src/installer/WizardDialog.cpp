/*
 * Builds the common frame of the wizard dialogs and places it on screen. The constructor sets the
 * localized dialog name first, because Text looks up its strings through it, then stacks banner,
 * content and button row in one vertical layout. Derived dialogs fill the content and the row
 * through the Add helpers. A click goes to the virtual OnButton, which by default ends the dialog
 * for ids 1, 2 and 3.
 */
#include "installer/WizardDialog.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "installer/InstallerApp.h"
#include "installer/core/InstallerLanguage.h"
#include "platform/QtConvert.h"

namespace {

// Fits the 48 pixel picture drawn at y 4, with 4 pixels left below it.
constexpr int kBannerHeight = 56;
constexpr int kWizardPageWidth = 520;

// The white band at the top of a wizard page: title and copyright at the left, the picture at the
// right.
class CBanner : public QWidget {
public:
    explicit CBanner(QWidget* parent) : QWidget(parent) { setFixedHeight(kBannerHeight); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const CInstallerState& state = Installer();
        // The text stops short of the picture: at a width of 520 it gets 435 pixels from x 15, and
        // the picture starts at x 464. The max keeps the width from going negative on a very
        // narrow banner.
        const QRect text(15, 5, std::max(0, width() - 70 - 15), 27);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(state.fonts.title);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         QString::fromStdString(state.package.title));
        painter.setFont(state.fonts.bold);
        painter.drawText(text.translated(1, 27), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         QString::fromStdString(state.package.copyright));
        DrawInstallerPicture(painter, QRect(width() - 56, 4, 48, 48));
    }
};

QFrame* EtchedLine(QWidget* parent, int id) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("ctrlId", id);
    return line;
}

}  // namespace

void CenterDialogInWorkArea(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize size = window->frameGeometry().size();
    int x = area.left() + (area.width() - size.width()) / 2;
    int y = area.top() + (area.height() - size.height()) / 2;
    // QRect::right() is the last column inside the area, hence the + 1. The left and top checks
    // come last so that an oversized window keeps its top left corner visible: 1100 wide in an
    // area of 1024 from 0 gives x -38, then -76, then 0.
    if (x + size.width() > area.right() + 1) x = area.right() + 1 - size.width();
    if (x < area.left()) x = area.left();
    if (y + size.height() > area.bottom() + 1) y = area.bottom() + 1 - size.height();
    if (y < area.top()) y = area.top();
    window->move(x, y);
}

QWidget* GetDlgItem(const QWidget* dialog, int id) {
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        bool ok = false;
        // A child without the property also converts to 0, so `ok` keeps a search for id 0 from
        // matching it.
        if (child->property("ctrlId").toInt(&ok) == id && ok) return child;
    }
    return nullptr;
}

CWizardDialog::CWizardDialog(const char* englishName, bool banner, QWidget* parent)
    : QDialog(parent), m_name(QString::fromStdString(GetLocalizedDialogName(englishName, Installer().language))) {
    setWindowIcon(StowlineIcon());
    QString caption = Text(QStringLiteral("caption"));
    caption.replace(QStringLiteral("%s"), QString::fromStdString(Installer().package.title));
    setWindowTitle(orv::ToWindowTitle(caption));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    if (banner) {
        root->addWidget(new CBanner(this));
        root->addWidget(EtchedLine(this, 10008));
    }
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(16, 10, 16, 10);
    m_content->setSpacing(6);
    root->addLayout(m_content, 1);
    if (banner) root->addWidget(EtchedLine(this, 10009));
    // Wide enough for a whole destination path and four previews a row.
    if (banner) setMinimumWidth(kWizardPageWidth);
    m_buttons = new QHBoxLayout;
    m_buttons->setContentsMargins(12, 8, 12, 10);
    m_buttons->setSpacing(6);
    // The stretch comes before any button, so the buttons gather at the right in the order
    // AddButton is called.
    m_buttons->addStretch(1);
    root->addLayout(m_buttons);
}

QString CWizardDialog::Text(const QString& key) const { return GetDialogText(m_name, key); }

QPushButton* CWizardDialog::AddButton(int id, bool isDefault) {
    auto* button = new QPushButton(Text(QString::number(id)), this);
    button->setProperty("ctrlId", id);
    button->setDefault(isDefault);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // that was not chosen as the default.
    button->setAutoDefault(isDefault);
    m_buttons->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
    return button;
}

QLabel* CWizardDialog::AddLabel(QBoxLayout* layout, const QString& text, int id, bool bold) {
    auto* label = new QLabel(this);
    // Texts may come from the package: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    if (id >= 0) label->setProperty("ctrlId", id);
    if (bold) label->setFont(Installer().fonts.bold);
    layout->addWidget(label);
    return label;
}

void CWizardDialog::AddHeading() {
    AddLabel(Content(), Text(QStringLiteral("10013")), 10013, true);
    Content()->addSpacing(4);
}

void CWizardDialog::OnButton(int id) {
    // Other ids do nothing here; a dialog with further buttons has to override this.
    if (id == 1) done(kResultNext);
    else if (id == 3) done(kResultBack);
    else if (id == 2) done(kResultCancel);
}

void CWizardDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Done on show rather than in the constructor, since derived constructors still add content
    // that changes the size.
    CenterDialogInWorkArea(this);
}
