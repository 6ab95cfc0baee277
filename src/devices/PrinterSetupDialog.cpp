/*
 * Lets the user choose a printer or a PDF file, the paper size and the orientation for a given
 * QPrinter. The constructor reads the printer's present settings into the controls, PrinterChosen
 * refreshes the details and the paper list whenever another entry is picked, and accept writes the
 * choice back. The printer is changed in accept only, so Cancel leaves it as it was. Throughout,
 * an entry's data holds the printer name, empty for the PDF file, and m_sizes runs parallel to the
 * entries of the size box.
 */
#include "devices/PrinterSetupDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The printer's entry with an empty name: output into a PDF file.
const QString kPdfEntry = QStringLiteral("Print to File (PDF)");

// The paper sizes offered for a PDF file, and for a printer that names none.
const QPageSize::PageSizeId kCommonSizes[] = {QPageSize::A3,    QPageSize::A4,     QPageSize::A5,
                                              QPageSize::B5,    QPageSize::Letter, QPageSize::Legal,
                                              QPageSize::Executive, QPageSize::Tabloid};

// A state outside the four known ones gives an empty text.
QString StateText(QPrinter::PrinterState state) {
    switch (state) {
    case QPrinter::Idle: return QStringLiteral("Ready");
    case QPrinter::Active: return QStringLiteral("Printing");
    case QPrinter::Aborted: return QStringLiteral("Aborted");
    case QPrinter::Error: return QStringLiteral("Error");
    }
    return {};
}

}  // namespace

CPrinterSetupDialog::CPrinterSetupDialog(QPrinter& printer, QWidget* parent)
    : QDialog(parent),
      m_printer(printer),
      m_pName(new QComboBox(this)),
      m_pStatus(new QLabel(this)),
      m_pType(new QLabel(this)),
      m_pWhere(new QLabel(this)),
      m_pComment(new QLabel(this)),
      m_pSize(new QComboBox(this)),
      m_pPortrait(new QRadioButton(QStringLiteral("P&ortrait"), this)),
      m_pLandscape(new QRadioButton(QStringLiteral("L&andscape"), this)) {
    setWindowTitle(QStringLiteral("Print Setup"));
    // The printer system's own texts, never markup.
    for (QLabel* label : {m_pStatus, m_pType, m_pWhere, m_pComment}) label->setTextFormat(Qt::PlainText);

    auto* printerBox = new QGroupBox(QStringLiteral("Printer"), this);
    auto* printerForm = new QFormLayout(printerBox);
    auto* nameLabel = new QLabel(QStringLiteral("&Name:"), printerBox);
    nameLabel->setBuddy(m_pName);
    printerForm->addRow(nameLabel, m_pName);
    printerForm->addRow(QStringLiteral("Status:"), m_pStatus);
    printerForm->addRow(QStringLiteral("Type:"), m_pType);
    printerForm->addRow(QStringLiteral("Where:"), m_pWhere);
    printerForm->addRow(QStringLiteral("Comment:"), m_pComment);

    auto* paperBox = new QGroupBox(QStringLiteral("Paper"), this);
    auto* paperForm = new QFormLayout(paperBox);
    auto* sizeLabel = new QLabel(QStringLiteral("Si&ze:"), paperBox);
    sizeLabel->setBuddy(m_pSize);
    paperForm->addRow(sizeLabel, m_pSize);

    auto* orientationBox = new QGroupBox(QStringLiteral("Orientation"), this);
    auto* orientationLayout = new QVBoxLayout(orientationBox);
    orientationLayout->addWidget(m_pPortrait);
    orientationLayout->addWidget(m_pLandscape);
    // The group makes the two buttons exclusive; with the dialog as parent it is deleted along
    // with it.
    auto* orientation = new QButtonGroup(this);
    orientation->addButton(m_pPortrait);
    orientation->addButton(m_pLandscape);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* lower = new QHBoxLayout;
    lower->addWidget(paperBox, 1);
    lower->addWidget(orientationBox);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printerBox);
    layout->addLayout(lower);
    layout->addWidget(buttons);

    // The printers of the system, then the PDF file; the printer's own choice is selected.
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    // The name is stored as the entry's data as well, because selection and accept go by the data,
    // not by the visible text.
    for (const QPrinterInfo& info : printers) m_pName->addItem(info.printerName(), info.printerName());
    m_pName->addItem(kPdfEntry, QString());
    QString current = printer.outputFormat() == QPrinter::PdfFormat ? QString() : printer.printerName();
    // A native printer without a name falls back to the system's default printer, or to the first
    // one when there is no default. With no printers at all the name stays empty and so selects
    // the PDF entry.
    if (printer.outputFormat() != QPrinter::PdfFormat && current.isEmpty() && !printers.isEmpty())
        current = QPrinterInfo::defaultPrinter().isNull() ? printers.first().printerName()
                                                          : QPrinterInfo::defaultPrinter().printerName();
    // findData gives -1 for a printer that is no longer available; the first entry is taken then.
    m_pName->setCurrentIndex(std::max(0, m_pName->findData(current)));
    // Called by hand before the signal is connected, so the lists are filled exactly once here,
    // even if the index above did not change. The paper code below needs m_sizes filled.
    PrinterChosen();
    connect(m_pName, &QComboBox::currentIndexChanged, this, [this] { PrinterChosen(); });

    // The printer's paper stays offered even when its printer does not list it.
    const QPageLayout page = printer.pageLayout();
    if (page.pageSize().isValid() && SizeIndex(page.pageSize()) < 0) {
        // Added to both the list and the box, since an index in one is used in the other.
        m_sizes.push_back(page.pageSize());
        m_pSize->addItem(page.pageSize().name());
    }
    // Replaces the size PrinterChosen picked by default with the one the printer is set to.
    if (const int size = SizeIndex(page.pageSize()); size >= 0) m_pSize->setCurrentIndex(size);
    (page.orientation() == QPageLayout::Landscape ? m_pLandscape : m_pPortrait)->setChecked(true);
}

// The chosen printer's details and paper sizes; the size chosen so far stays when it can.
void CPrinterSetupDialog::PrinterChosen() {
    const QString name = m_pName->currentData().toString();
    // An empty name means the PDF file and gets a null info, whose description is empty and which
    // makes the common paper sizes apply below.
    const QPrinterInfo info = name.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(name);
    m_pStatus->setText(name.isEmpty() ? QStringLiteral("Ready") : StateText(info.state()));
    m_pType->setText(name.isEmpty() ? QStringLiteral("PDF file") : info.makeAndModel());
    m_pWhere->setText(name.isEmpty() ? QStringLiteral("File") : info.location());
    m_pComment->setText(info.description());

    // The old choice has to be read before the box and m_sizes are replaced, as its index means
    // nothing in the new list. On the first call the box is empty, the index is -1 and the size
    // stays invalid.
    const int before = m_pSize->currentIndex();
    const QPageSize chosen = before >= 0 && before < m_sizes.size() ? m_sizes[before] : QPageSize();
    m_pSize->clear();
    m_sizes = info.isNull() ? QList<QPageSize>() : info.supportedPageSizes();
    if (m_sizes.isEmpty())
        for (const QPageSize::PageSizeId id : kCommonSizes) m_sizes.push_back(QPageSize(id));
    for (const QPageSize& size : m_sizes) m_pSize->addItem(size.name());
    // Tried in order: the size chosen before, the printer's default, A4, and at last the first
    // entry. For the PDF file the printer's default is skipped, so without an earlier choice A4 is
    // found at index 1 of the common sizes.
    int index = SizeIndex(chosen);
    if (index < 0 && !info.isNull()) index = SizeIndex(info.defaultPageSize());
    if (index < 0) index = SizeIndex(QPageSize(QPageSize::A4));
    m_pSize->setCurrentIndex(std::max(0, index));
}

// Compares by dimensions, so the same paper under another name still matches. An invalid size
// gives -1, which lets the callers go on to their next choice.
int CPrinterSetupDialog::SizeIndex(const QPageSize& size) const {
    if (!size.isValid()) return -1;
    for (qsizetype i = 0; i < m_sizes.size(); ++i)
        if (m_sizes[i].isEquivalentTo(size)) return static_cast<int>(i);
    return -1;
}

// The output format and printer are set before the paper, so that size and orientation are applied
// to the printer that will be used.
void CPrinterSetupDialog::accept() {
    const QString name = m_pName->currentData().toString();
    if (name.isEmpty()) {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
    } else {
        m_printer.setOutputFormat(QPrinter::NativeFormat);
        m_printer.setPrinterName(name);
    }
    // The bounds test leaves the printer's size untouched when nothing is selected.
    if (const int size = m_pSize->currentIndex(); size >= 0 && size < m_sizes.size()) m_printer.setPageSize(m_sizes[size]);
    m_printer.setPageOrientation(m_pLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QDialog::accept();
}
