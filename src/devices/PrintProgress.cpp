/*
 * Shows how far a print or preview has come and offers Cancel. The constructor builds the label
 * and the bar and shows the first page through SetDone, which the caller then repeats as pages are
 * finished. SetUncounted switches to a running bar without numbers.
 */
#include "devices/PrintProgress.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "settings/AppTexts.h"

namespace {
constexpr uint32_t kPrintingTitle = 62960;
constexpr uint32_t kPreviewTitle = 62961;
constexpr uint32_t kPrintingPage = 62962;
constexpr uint32_t kPreviewPage = 62963;
constexpr int kIdCancel = 2;
}  // namespace

// At least one page is assumed, which keeps the bounds of the clamp in SetDone in order and the
// bar from starting with the empty range that means "busy".
CPrintProgress::CPrintProgress(QWidget* parent, const QString& docName, int pages, bool preview)
    : QDialog(parent), m_nPages(std::max(pages, 1)), m_bPreview(preview) {
    setObjectName(QStringLiteral("printProgress"));
    setWindowTitle(docName.isEmpty() ? AppText(preview ? kPreviewTitle : kPrintingTitle)
                                     : AppText(preview ? kPreviewTitle : kPrintingTitle) + QStringLiteral(" - ") + docName);
    // Over every window: the end of the program finds it as the open question to cancel.
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    m_pText = new QLabel(this);
    m_pText->setMinimumWidth(320);
    layout->addWidget(m_pText);
    m_pBar = new QProgressBar(this);
    m_pBar->setRange(0, m_nPages);
    layout->addWidget(m_pBar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setProperty("ctrlId", kIdCancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPrintProgress::reject);
    layout->addWidget(buttons);
    // Needs the label and the bar, so it comes last. m_nShown starts at -1, so this first call is
    // not skipped.
    SetDone(0);
}

void CPrintProgress::SetDone(int done) {
    // The text names the page being painted, one more than those done: of 3 pages, 0 done shows
    // page 1 with the bar at 0, and 2 done shows page 3 with the bar at 2.
    const int page = std::clamp(done + 1, 1, m_nPages);
    if (page == m_nShown) return;
    m_nShown = page;
    m_pText->setText(AppFormat(m_bPreview ? kPreviewPage : kPrintingPage, {QString::number(page), QString::number(m_nPages)}));
    m_pBar->setValue(std::clamp(done, 0, m_nPages));
}

void CPrintProgress::SetUncounted(const QString& text) {
    m_pText->setText(text);
    // A range from 0 to 0 makes QProgressBar show a busy indicator instead of a percentage.
    m_pBar->setRange(0, 0);
}
