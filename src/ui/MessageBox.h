#pragma once
// Message boxes of the program: errors, warnings, information and yes/no questions. Texts from
// the string table may carry a short title before a "|": the functions taking an id never show
// it; a text given whole is shown whole (its names may hold a "|": take the table's text with
// orv::LoadMessageText before they go in).
//
// A test (or any caller that must not block) installs a message-box hook: it receives what
// would be shown and answers as the user would, and no window opens.
//
// While long work runs in a loop of its own (JobLoopRuns), a notice (OK alone) is none of the
// work's: it is shown once the work has ended (the call answers OK at once); a question asked
// then answers its keys and buttons there.

#include <QString>
#include <cstdint>
#include <functional>

// Button types and icons of the message-box flags.
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_TYPEMASK = 0xF;
inline constexpr uint32_t MB_ICONHAND = 0x10;
inline constexpr uint32_t MB_ICONSTOP = MB_ICONHAND;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr uint32_t MB_ICONASTERISK = 0x40;
inline constexpr uint32_t MB_ICONMASK = 0xF0;
// The default button: the first (MB_DEFBUTTON1), second or third of the type's buttons.
inline constexpr uint32_t MB_DEFBUTTON1 = 0x000;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr uint32_t MB_DEFMASK = 0xF00;

// Shows a string-table text (title part dropped) or a text as given with an icon and the buttons of the flags' type;
// returns IDYES or IDNO for MB_YESNO, the button's id for the other questions, IDOK otherwise.
int AppMessageBoxId(uint32_t id, uint32_t flags);
int AppMessageBox(const QString& text, uint32_t flags);

// Message kinds: 0 error, 1 yes/no question (1 = Yes, 2 = No), 2 information, 3 warning; any
// other kind is shown as information.
int ShowMessageId(uint32_t id, int kind);
int ShowMessage(const QString& text, int kind);

// The standard message box, owned by the active window, with the application's title as its
// caption. Returns the button's id (IDOK, IDCANCEL, IDYES, IDNO, ...).
int AfxMessageBox(const QString& text, uint32_t style);
// The same with a caption of its own.
int CaptionedMessageBox(const QString& caption, const QString& text, uint32_t style);

// Receives the caption, the text and the style of a message box and returns the button the
// user would press. An empty function removes the hook.
using MessageBoxHook = std::function<int(const QString& caption, const QString& text, uint32_t style)>;
void SetMessageBoxHook(MessageBoxHook hook);

// A warning or error that reports a refused save (or a refused read of the file it names) gets the
// system's words for the cause added. The cause is forgotten when the event loop next waits;
// the application calls this at its start (the first message box does too).
void ForgetFileErrorsWhenIdle();

// While it lives, the first warning or error shown (OK only) is the failure of the work on one
// file among several (Save All): `before` runs first (it brings that file's window to the front),
// and the message names the file when its own text does not. Scopes nest; the innermost counts.
class CFailureContext {
public:
    CFailureContext(QString file, std::function<void()> before);
    ~CFailureContext();
    CFailureContext(const CFailureContext&) = delete;
    CFailureContext& operator=(const CFailureContext&) = delete;

    QString m_strFile;
    std::function<void()> m_fnBefore;
    CFailureContext* m_pOuter = nullptr;
};

// Messages that come while the program starts (the splash up, the main window not yet shown)
// wait, and are shown in turn once the start is over: a message box is never opened inside the
// show or the paint of a window, nor under the splash. TellWhenStarted shows at once outside a start.
void HoldStartupMessages();
void TellWhenStarted(const QString& text, uint32_t style);
bool StartupMessagesHeld();
// Ends the start: each held message is shown (AfxMessageBox), in the order they came.
void ShowHeldStartupMessages();

// The application's title as message boxes show it (string 1 when the table has it).
QString AppTitle();
