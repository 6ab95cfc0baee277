#pragma once
// The base of Stowline's dialogs: the dialog's texts in the current language (through its
// localized name), a caption with the library title, and for the wizard pages the white banner
// with title, copyright and picture above line 10008, line 10009 above the buttons. Controls carry
// their resource id as the dynamic property "ctrlId".

#include <QDialog>
#include <QString>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Moves the window to the middle of its screen's work area, kept inside it.
void CenterDialogInWorkArea(QWidget* window);

// The child of `dialog` carrying resource id `id`, or null.
QWidget* GetDlgItem(const QWidget* dialog, int id);

class CWizardDialog : public QDialog {
    Q_OBJECT
public:
    // `englishName`: the template name ("MAINDLG"); `banner`: a wizard page with the banner.
    CWizardDialog(const char* englishName, bool banner, QWidget* parent = nullptr);

    const QString& DialogName() const { return m_name; }
    // The text of control `key` in the dialog's language.
    QString Text(const QString& key) const;

protected:
    // Content goes here, between the banner lines and the buttons.
    QVBoxLayout* Content() const { return m_content; }
    // A push button with the text of control `id`, added to the button row.
    QPushButton* AddButton(int id, bool isDefault = false);
    // A label with the text of `key` (or `text`), bold when asked.
    QLabel* AddLabel(QBoxLayout* layout, const QString& text, int id = -1, bool bold = false);
    // The bold heading 10013 of the wizard pages.
    void AddHeading();
    // What button `id` does; the default ends the dialog: 1 with 1, 2 with 0, 3 with 3.
    virtual void OnButton(int id);
    void showEvent(QShowEvent* event) override;

private:
    QString m_name;
    QVBoxLayout* m_content = nullptr;
    QBoxLayout* m_buttons = nullptr;
};
