#pragma once
// The question a download asks when the proxy wants a user name and a password.

#include "ui/VtDialog.h"

class CDialProxyAuthentication : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialProxyAuthentication(QWidget* parent = nullptr);

    QString m_strUserName;
    QString m_strPassword;

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

// Both texts are cut to this many characters.
inline constexpr int kProxyTextMax = 127;

// What every caller does: the dialog filled from the settings; on OK the proxy authentication is
// switched on and the user name and password kept (the password in the secret store). True on OK:
// the caller sends its request again.
bool AskProxyAuthentication(QWidget* parent);
