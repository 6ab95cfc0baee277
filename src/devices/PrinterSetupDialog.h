#pragma once
// File > Printer Settings: the printer set-up that stands in for the platform's. It chooses the
// printer (or printing to a PDF file), the paper size and the orientation, and stores them in the
// given printer on OK, for the prints that follow; it prints nothing. Cancel leaves the printer
// as it was.

#include <QDialog>
#include <QList>
#include <QPageSize>

class QComboBox;
class QLabel;
class QPrinter;
class QRadioButton;

class CPrinterSetupDialog : public QDialog {
    Q_OBJECT
public:
    CPrinterSetupDialog(QPrinter& printer, QWidget* parent = nullptr);

    void accept() override;

private:
    void PrinterChosen();
    // The position of a paper size among the chosen printer's, or -1.
    int SizeIndex(const QPageSize& size) const;

    QPrinter& m_printer;
    QComboBox* m_pName;
    QLabel* m_pStatus;
    QLabel* m_pType;
    QLabel* m_pWhere;
    QLabel* m_pComment;
    QComboBox* m_pSize;
    QList<QPageSize> m_sizes;  // the items of m_pSize
    QRadioButton* m_pPortrait;
    QRadioButton* m_pLandscape;
};
