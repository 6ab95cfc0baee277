#pragma once
// The dialogs of Stowline's wizard, one per step, and its About box.

#include <QStyledItemDelegate>

#include <string>
#include <vector>

#include "installer/WizardDialog.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;

// MAINDLG: the cursors with their previews, their count and total size.
class CMainDialog : public CWizardDialog {
    Q_OBJECT
public:
    explicit CMainDialog(QWidget* parent = nullptr);

protected:
    void OnButton(int id) override;
};

// INFORMATION and AGREEMENT.
class CInformationDialog : public CWizardDialog {
    Q_OBJECT
public:
    explicit CInformationDialog(QWidget* parent = nullptr);
};

class CAgreementDialog : public CWizardDialog {
    Q_OBJECT
public:
    explicit CAgreementDialog(QWidget* parent = nullptr);

protected:
    void OnButton(int id) override;

private:
    QCheckBox* m_check = nullptr;
    QPushButton* m_next = nullptr;
};

// CHOOSEFOLDER: the destination, typed or browsed for.
class CChooseFolderDialog : public CWizardDialog {
    Q_OBJECT
public:
    explicit CChooseFolderDialog(QWidget* parent = nullptr);

protected:
    void OnButton(int id) override;

private:
    // The folder the edit stands for (ResolveDestination); empty when it is not a full path.
    QString ResolvedFolder() const;
    QLineEdit* m_edit = nullptr;
    QLabel* m_fullPath = nullptr;
};

// COPYPROGRESS: once shown, creates the destination and writes the cursors one per timer step, so
// the page paints and updates while it copies; ends with 1, with 3 on a failure (its path and
// reason in the state's errorDetail), or with 0 when Cancel stops the copy. A stopped or failed
// copy takes back the files and folders it made; the files it could not are said (on the error
// page, or in a box when stopped).
class CCopyProgressDialog : public CWizardDialog {
    Q_OBJECT
public:
    explicit CCopyProgressDialog(QWidget* parent = nullptr);
    ~CCopyProgressDialog() override;
    void reject() override { OnButton(2); }

protected:
    void showEvent(QShowEvent* event) override;
    void OnButton(int id) override;

private:
    void StartCopy();
    void CopyNext();
    void Finish(int result);
    void Fail(const std::string& path, int error);
    QLabel* m_file = nullptr;
    std::vector<std::string> m_written;  // file names in the destination, this run's
    std::vector<std::string> m_made;     // folders this run made
    QProgressBar* m_progress = nullptr;
    bool m_started = false;
    bool m_cancelled = false;
    bool m_waitCursor = false;
    int m_folderFd = -1;
    size_t m_next = 0;
};

// The pauses of the copy (on by default; tests turn them off).
void SetCopyPauses(bool on);

// INSTALLDONE: Finish opens the destination folder and ends when the desktop has answered; the
// website button opens its address.
class CInstallDoneDialog : public CWizardDialog {
    Q_OBJECT
public:
    explicit CInstallDoneDialog(QWidget* parent = nullptr);
    void reject() override { OnButton(2); }

protected:
    void OnButton(int id) override;

private:
    bool m_opening = false;  // Finish handed the folder to the desktop; its answer ends the page
};

// INSTALLERROR: the state's errorDetail (what failed, where, why) above the general list.
inline constexpr int kInstallErrorDetailId = 10040;
class CInstallErrorDialog : public CWizardDialog {
    Q_OBJECT
public:
    explicit CInstallErrorDialog(QWidget* parent = nullptr);
};

class CAboutDialog : public CWizardDialog {
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* parent = nullptr);
};

// Opens the package's web address, but only an http or https address ("www." alone is taken as
// http). False when refused; a refused address, and one the desktop then does not open, is said
// over `window`.
bool OpenPackageWebAddress(const QString& address, QWidget* window);

// Draws one cursor of the main list: preview, name and kind.
class CCursorItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
