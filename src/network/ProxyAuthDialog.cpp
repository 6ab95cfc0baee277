/*
 * Asks for the proxy user name and password and keeps them in the settings. AskProxyAuthentication
 * fills the dialog's two members and runs it; DoDataExchange moves them to and from the edit
 * fields, and OnOK lets the dialog close with IDOK only when neither is blank. The settings change
 * after that answer, so a cancelled dialog leaves them alone.
 */
#include "network/ProxyAuthDialog.h"

#include "settings/AppSettings.h"
#include "settings/ProxySettings.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

// The ids 5786 and 5508 are used again in DoDataExchange and OnOK and must change together with
// them.
const DialogTemplate& ProxyTemplate() {
    static const DialogTemplate tpl{
        1534,
        "Proxy Authentication/d:2",
        260,
        120,
        {
            LText(5721, "IMAGE|internet_lock|1", 7, 7, 40, 40),
            LText(-1,
                  "Your access to Internet is protected by a proxy with authentication.\nPlease specify your "
                  "username and password.",
                  56, 8, 196, 24),
            LText(5953, "&Username:", 56, 42, 50, 9),
            EditText(5786, 108, 40, 140, 12, ES_AUTOHSCROLL),
            LText(5954, "&Password:", 56, 60, 50, 9),
            EditText(5508, 108, 58, 140, 12, ES_AUTOHSCROLL | ES_PASSWORD),
            DefPushButton(IDOK, "OK", 130, 98, 58, 15),
            PushButton(IDCANCEL, "Cancel", 194, 98, 58, 15),
        }};
    return tpl;
}

}  // namespace

CDialProxyAuthentication::CDialProxyAuthentication(QWidget* parent) : CVtDialog(ProxyTemplate(), parent) {}

void CDialProxyAuthentication::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5786, m_strUserName);
    DDX_Text(pDX, 5508, m_strPassword);
}

void CDialProxyAuthentication::OnCommand(int id, int code, QWidget* control) {
    if (id == IDOK && code == BN_CLICKED) return OnOK();
    CVtDialog::OnCommand(id, code, control);
}

void CDialProxyAuthentication::OnOK() {
    if (!UpdateData(true)) return;
    m_strUserName = m_strUserName.trimmed();
    if (m_strUserName.isEmpty()) {
        // Puts the trimmed text back: a name of three spaces has become empty, and the field shows
        // that before it gets the focus.
        UpdateData(false);
        AppMessageBoxId(56063, MB_OK | MB_ICONHAND);
        GotoDlgCtrl(GetDlgItem(5786));
        return;
    }
    // Cut after trimming, so leading blanks do not use up the 127 characters.
    m_strUserName.truncate(kProxyTextMax);
    m_strPassword = m_strPassword.trimmed();
    if (m_strPassword.isEmpty()) {
        UpdateData(false);
        AppMessageBoxId(56064, MB_OK | MB_ICONHAND);
        GotoDlgCtrl(GetDlgItem(5508));
        return;
    }
    m_strPassword.truncate(kProxyTextMax);
    EndDialog(IDOK);
}

bool AskProxyAuthentication(QWidget* parent) {
    CDialProxyAuthentication dlg(parent);
    dlg.m_strUserName = g_settings.ProxyAuthenticationLogin;
    dlg.m_strPassword = GetProxyPassword();
    if (dlg.DoModal() != IDOK) return false;
    g_settings.UseProxyAuthentication = 1;
    g_settings.ProxyAuthenticationLogin = dlg.m_strUserName;
    // Compared before the new password is set; afterwards the two would match and the notice below
    // would not appear.
    const bool changed = dlg.m_strPassword != GetProxyPassword();
    SetProxyPassword(dlg.m_strPassword);
    // Without a secret store the password lasts for this run only: the user is told, as in Preferences.
    if (changed && StoreConfirmedProxyPassword()) ShowMessageId(62000, 3);
    return true;
}
