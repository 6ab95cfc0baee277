/*
 * Answers which formats the clipboard offers without blocking the caller on X11. When another
 * program owns the clipboard, a detached thread opens its own X connection, asks the owner for its
 * targets and stores their names in a shared, mutex-guarded record. Each clipboard change gets a
 * number, and only the answer to the latest number is stored and reported. Everywhere else the
 * list comes straight from the toolkit's clipboard object.
 */
#include "ui/ClipboardFormats.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv::ui {
namespace {

// An owner that has not answered by then is taken to offer nothing.
constexpr int kAskTimeoutMs = 30000;

// What the asking threads hand to the interface thread: the answer for one change of the
// clipboard. Shared, so that a thread still waiting on a silent owner at exit touches nothing freed.
struct Answers {
    // Guards the fields below, which the asking threads write and the interface thread reads.
    std::mutex mutex;
    // While this differs from `answered`, an ask is still pending and `formats` belongs to an
    // older change.
    unsigned asked = 0;     // the change the latest ask is for
    unsigned answered = 0;  // the change `formats` answers
    std::vector<std::string> formats;
};

std::shared_ptr<Answers>& SharedAnswers() {
    static auto answers = std::make_shared<Answers>();
    return answers;
}

// Creates the atom when the server does not have it yet (the 0 is only_if_exists). A failed
// request gives XCB_ATOM_NONE.
xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

// The toolkit's names for the X11 text targets.
std::string MimeOfTarget(std::string name) {
    // Several targets can map to the same name, so the resulting list may hold "text/plain" more
    // than once.
    if (name == "UTF8_STRING" || name == "STRING" || name == "TEXT" || name == "COMPOUND_TEXT") return "text/plain";
    return name;
}

// The clipboard owner's targets, asked over a connection of our own; empty when there is no owner,
// it refuses, or it does not answer in time.
std::vector<std::string> AskTargets(const std::string& display) {
    std::vector<std::string> formats;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    // xcb_connect returns an object even when connecting fails, and that object still has to be
    // disconnected.
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return formats;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps to the screen the display name selected; screen 0 needs no step.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;
    const xcb_atom_t clipboard = Intern(c, "CLIPBOARD"), targets = Intern(c, "TARGETS"),
                     property = Intern(c, "ORVANET_CLIPBOARD_TARGETS");
    if (!screen || clipboard == XCB_ATOM_NONE || targets == XCB_ATOM_NONE || property == XCB_ATOM_NONE) {
        xcb_disconnect(c);
        return formats;
    }
    // This unmapped window only serves as the requestor: the owner writes the target list into its
    // property and the notify event is sent to it.
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    xcb_convert_selection(c, window, clipboard, targets, property, XCB_CURRENT_TIME);
    // Requests are buffered, so without the flush the wait below could begin before the server has
    // seen the question.
    xcb_flush(c);
    // A steady clock keeps the time limit right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAskTimeoutMs);
    bool done = false;
    while (!done && !xcb_connection_has_error(c)) {
        // Empties the queue before sleeping, because poll reports only new bytes on the socket,
        // not events xcb has already read.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            // The top bit marks events sent by another client, as an owner's answer is, so it is
            // masked off before comparing.
            if ((event->response_type & 0x7F) == XCB_SELECTION_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
                done = true;
                // No property means the conversion was refused or there is no owner; the list then
                // stays empty.
                if (notify->property != XCB_ATOM_NONE) {
                    // Reads up to 4096 32-bit units, that is 4096 atoms, and deletes the property
                    // once it is read completely.
                    xcb_get_property_reply_t* reply = xcb_get_property_reply(
                        c, xcb_get_property(c, 1, window, property, XCB_ATOM_ATOM, 0, 4096), nullptr);
                    if (reply && reply->format == 32) {
                        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
                        // The length is in bytes and an atom takes four: 20 bytes are 5 atoms.
                        const int count = xcb_get_property_value_length(reply) / 4;
                        std::vector<xcb_get_atom_name_cookie_t> cookies;
                        // All name requests go out before the first reply is awaited, so the list
                        // does not cost a full round trip per atom.
                        for (int i = 0; i < count; ++i) cookies.push_back(xcb_get_atom_name(c, atoms[i]));
                        for (xcb_get_atom_name_cookie_t cookie : cookies) {
                            xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(c, cookie, nullptr);
                            if (!name) continue;
                            formats.push_back(MimeOfTarget(
                                std::string(xcb_get_atom_name_name(name), size_t(xcb_get_atom_name_name_length(name)))));
                            std::free(name);
                        }
                    }
                    std::free(reply);
                }
            }
            std::free(event);
        }
        if (done) break;
        // The remaining time is worked out anew on each pass, so unrelated events cannot extend
        // the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));  // woken by an event or the deadline alike
    }
    xcb_destroy_window(c, window);
    xcb_disconnect(c);
    return formats;
}

// Starts an ask for the clipboard as it is now; an older ask's answer is then not taken.
void AskAgain() {
    std::shared_ptr<Answers> answers = SharedAnswers();
    unsigned change = 0;
    {
        std::lock_guard lock(answers->mutex);
        // Numbering the ask under the lock makes the pending state visible before the thread
        // starts.
        change = ++answers->asked;
    }
    const char* display = std::getenv("DISPLAY");
    std::thread([answers, change, name = std::string(display ? display : "")] {
        std::vector<std::string> formats = AskTargets(name);
        std::lock_guard lock(answers->mutex);
        // If change 2 arrives while the thread for change 1 is waiting, asked is 2 when that
        // thread returns, and its list is dropped.
        if (answers->asked != change) return;
        answers->formats = std::move(formats);
        answers->answered = change;
    }).detach();
}

// True only on X11 while another program holds the clipboard; the program's own data can be read
// directly.
bool OwnerMayNotAnswer(QClipboard& clipboard) {
    return QGuiApplication::platformName() == QLatin1String("xcb") && !clipboard.ownsClipboard();
}

}  // namespace

QStringList KnownClipboardFormats() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return {};
    if (!OwnerMayNotAnswer(*clipboard)) {
        const QMimeData* data = clipboard->mimeData();
        return data ? data->formats() : QStringList();
    }
    // Watching starts with the first query that needs it. The flag has no lock, so this function
    // belongs on the interface thread.
    static bool watching = false;
    if (!watching) {
        watching = true;
        // Connecting before the first ask means a change that follows it starts a new ask.
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { AskAgain(); });
        AskAgain();
    }
    Answers& answers = *SharedAnswers();
    std::lock_guard lock(answers.mutex);
    QStringList formats;
    // A pending ask gives an empty list rather than the formats of the previous clipboard content.
    if (answers.answered != answers.asked) return formats;
    for (const std::string& format : answers.formats) formats << QString::fromStdString(format);
    return formats;
}

bool ClipboardOffersFormat(const QString& format) { return KnownClipboardFormats().contains(format); }

bool ClipboardOffersText() {
    // The semicolon admits parameters, as in "text/plain;charset=utf-8", but not other types that
    // merely begin with the same letters.
    for (const QString& format : KnownClipboardFormats())
        if (format == QLatin1String("text/plain") || format.startsWith(QLatin1String("text/plain;"))) return true;
    return false;
}

}  // namespace orv::ui
