#include "ui/MessageBox.h"

#include "platform/core/AtomicSave.h"
#include "platform/core/StringTable.h"
#include "platform/JobAsks.h"
#include "platform/RunningJob.h"
#include "platform/ThreadMisuse.h"
#include "ui/FocusReturn.h"
#include "ui/WinStyles.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMessageBox>

#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

MessageBoxHook g_hook;

CFailureContext* g_pFailureContext = nullptr;

bool g_bHoldingStartupMessages = false;
std::vector<std::pair<QString, uint32_t>> g_heldStartupMessages;

QString LoadQString(uint32_t id) { return QString::fromStdString(orv::LoadString(id)); }
QString LoadMessage(uint32_t id) { return QString::fromStdString(orv::LoadMessageText(id)); }

uint32_t StyleOfKind(int kind) {
    switch (kind) {
    case 0: return MB_OK | MB_ICONHAND;
    case 1: return MB_YESNO | MB_ICONQUESTION;
    case 3: return MB_OK | MB_ICONEXCLAMATION;
    default: return MB_OK | MB_ICONASTERISK;
    }
}

// A long run without a space (a path) may break after a separator or every so many characters, so
// that the box wraps it instead of growing past the screen.
QString BreakableText(const QString& text) {
    constexpr int kLongestRun = 48;
    QString out;
    out.reserve(text.size() + text.size() / 16);
    int run = 0;
    for (const QChar c : text) {
        out += c;
        if (c.isSpace()) {
            run = 0;
            continue;
        }
        ++run;
        if (run >= kLongestRun || (run >= 16 && (c == u'/' || c == u'\\'))) {
            out += QChar(0x200B);
            run = 0;
        }
    }
    return out;
}

// A refusal reported in the command that met it says why: a save's refusal in any message of that
// command, a read's only in a message naming its file (readers also probe files that may not be there).
bool IsFailureMessage(uint32_t style) {
    const uint32_t icon = style & MB_ICONMASK;
    return (style & MB_TYPEMASK) == MB_OK && (icon == MB_ICONHAND || icon == MB_ICONEXCLAMATION);
}

// The file of the failure context, unless the text names it already.
QString ContextFileToName(const QString& text, uint32_t style) {
    if (!g_pFailureContext || !IsFailureMessage(style)) return {};
    const QString& path = g_pFailureContext->m_strFile;
    return path.isEmpty() || text.contains(path) ? QString() : path;
}

QString WithFileErrorCause(const QString& text, uint32_t style) {
    const orv::FileErrorNote& note = orv::LastFileError();
    const QString contextFile = ContextFileToName(text, style);
    const QString named = contextFile.isEmpty() ? QString() : contextFile + QStringLiteral(": ");
    if (note.error == 0 || !IsFailureMessage(style))
        return contextFile.isEmpty() ? text : text + QStringLiteral("\n\n") + contextFile;
    const QString file = QString::fromStdString(std::filesystem::path(note.path).filename().string());
    const QString words = QString::fromStdString(orv::FileRefusalWords(note));
    // The cause belongs to the message that names its file or the folder it was to go into (a
    // write's, to one that names no file at all), and is not said twice.
    const bool namesFile = !file.isEmpty() && text.contains(file);
    const QString folder = QString::fromStdString(std::filesystem::path(note.path).parent_path().string());
    const bool namesFolder = folder.size() > 1 && text.contains(folder);
    const bool related = namesFile || namesFolder || (note.writing && !text.contains(QLatin1Char('/')));
    const bool said = related && text.contains(words, Qt::CaseInsensitive);
    if (said) orv::ClearFileError();
    if (!related || said) return contextFile.isEmpty() ? text : text + QStringLiteral("\n\n") + contextFile;
    QString cause = named + words + QLatin1Char('.');
    if (note.partlyWritten) cause += QLatin1Char(' ') + LoadQString(59943).arg(QString::fromStdString(note.path));
    orv::ClearFileError();
    return text + QStringLiteral("\n\n") + cause;
}

}  // namespace

void ForgetFileErrorsWhenIdle() {
    static bool connected = false;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (connected || !dispatcher) return;
    connected = true;
    // What was refused in one command is told by that command's message, or by none.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] { orv::ClearFileError(); });
}

QString AppTitle() {
    const QString title = LoadQString(1);
    if (!title.isEmpty()) return title;
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Orvanet") : name;
}

void HoldStartupMessages() {
    g_bHoldingStartupMessages = true;
    g_heldStartupMessages.clear();
}

bool StartupMessagesHeld() { return g_bHoldingStartupMessages; }

void TellWhenStarted(const QString& text, uint32_t style) {
    if (g_bHoldingStartupMessages)
        g_heldStartupMessages.emplace_back(text, style);
    else
        AfxMessageBox(text, style);
}

void ShowHeldStartupMessages() {
    g_bHoldingStartupMessages = false;
    // A message shown here may let another come (the settings timer): it is shown at once.
    for (const auto& [text, style] : std::exchange(g_heldStartupMessages, {})) {
        // The cause of a file met since belongs to no held message: each carries its own.
        orv::ClearFileError();
        AfxMessageBox(text, style);
    }
}

void SetMessageBoxHook(MessageBoxHook hook) { g_hook = std::move(hook); }

int AfxMessageBox(const QString& text, uint32_t style) { return CaptionedMessageBox(AppTitle(), text, style); }

CFailureContext::CFailureContext(QString file, std::function<void()> before)
    : m_strFile(std::move(file)), m_fnBefore(std::move(before)), m_pOuter(g_pFailureContext) {
    g_pFailureContext = this;
}

CFailureContext::~CFailureContext() { g_pFailureContext = m_pOuter; }

namespace {

int ShowMessageBox(const QString& caption, const QString& text, uint32_t style);

}  // namespace

int CaptionedMessageBox(const QString& caption, const QString& given, uint32_t style) {
    // Also when a hook answers: the box would be made and painted on the calling thread.
    RequireGuiThread("A message box");
    ForgetFileErrorsWhenIdle();
    if (g_pFailureContext && IsFailureMessage(style)) {
        // Once: the window of the file that failed comes to the front before its message.
        if (auto before = std::exchange(g_pFailureContext->m_fnBefore, {})) before();
    }
    const QString text = WithFileErrorCause(given, style);
    // A notice that comes while long work runs in a loop of its own, and that the work does not
    // give itself, is someone else's (a timer's, a program's answer): it is shown once the work
    // has ended, which its box would hold.
    if ((style & MB_TYPEMASK) == MB_OK && JobLoopRuns() && !JobAsks()) {
        WhenNoJobRuns(qApp, [caption, text, style] { ShowMessageBox(caption, text, style); });
        return IDOK;
    }
    return ShowMessageBox(caption, text, style);
}

namespace {

int ShowMessageBox(const QString& caption, const QString& text, uint32_t style) {
    if (g_hook) return g_hook(caption, text, style);
    // Made first, so that it gives the keyboard back once the box is gone.
    const orv::ui::CFocusReturn focusReturn;
    QMessageBox box(QApplication::activeWindow());
    // A question asked while long work runs is answered there: its asker waits for the answer.
    if (JobLoopRuns()) LetInputReachDuringJobs(&box);
    box.setWindowTitle(caption);
    box.setText(BreakableText(text));
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int id;
    };
    std::vector<Choice> choices;
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: choices = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices) buttons |= c.button;
    box.setStandardButtons(buttons);
    // The letters the system's boxes underline; a letter alone presses its button.
    const std::pair<QMessageBox::StandardButton, const char*> lettered[] = {
        {QMessageBox::Yes, "&Yes"}, {QMessageBox::No, "&No"}, {QMessageBox::Abort, "&Abort"},
        {QMessageBox::Retry, "&Retry"}, {QMessageBox::Ignore, "&Ignore"}};
    for (const auto& [button, text] : lettered)
        if (QAbstractButton* b = box.button(button)) b->setText(QString::fromLatin1(text));
    const size_t defaultIndex = (style & MB_DEFMASK) >> 8;
    if (defaultIndex < choices.size()) box.setDefaultButton(choices[defaultIndex].button);
    const int answer = box.exec();
    for (const Choice& c : choices)
        if (answer == c.button) return c.id;
    // Closed without a button: the answer of Escape (the last choice, or OK).
    return choices.back().id;
}

}  // namespace

int ShowMessage(const QString& text, int kind) {
    const int answer = AfxMessageBox(text, StyleOfKind(kind));
    if (kind == 1) return answer == IDYES ? 1 : 2;
    return 1;
}

int ShowMessageId(uint32_t id, int kind) { return ShowMessage(LoadMessage(id), kind); }

int AppMessageBox(const QString& text, uint32_t flags) {
    if ((flags & MB_TYPEMASK) == MB_YESNO) {
        // A yes/no question always shows the question icon.
        const int answer = AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION | (flags & MB_DEFMASK));
        return answer == IDYES ? IDYES : IDNO;
    }
    // The other questions keep their buttons: their callers read Cancel, Retry, ... as asked.
    if ((flags & MB_TYPEMASK) != MB_OK) return AfxMessageBox(text, flags);
    int kind = 2;
    if ((flags & MB_ICONMASK) == MB_ICONHAND) kind = 0;
    else if ((flags & MB_ICONMASK) == MB_ICONEXCLAMATION) kind = 3;
    return ShowMessage(text, kind);
}

int AppMessageBoxId(uint32_t id, uint32_t flags) { return AppMessageBox(LoadMessage(id), flags); }
