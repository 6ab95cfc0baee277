/*
 * Claims the X11 clipboard on a private connection and serves it from a thread of its own, so a
 * test can block its main thread and still have a foreign owner present. The constructor does the
 * whole setup and starts the thread last; the thread then records each selection request and, if a
 * type was given, replies to it. The recorded atoms are shared with the test's thread under a
 * mutex and turned into names only when asked for. Check Ok() before relying on the owner, since a
 * failed setup leaves no thread running.
 */
#pragma once
// Another X11 program that holds the clipboard, for the tests that run under a real X server.

#include <QByteArray>

#include <poll.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace apptest {

// Another program that takes the clipboard over a connection of its own and notes the property
// each request names. Silent, it never answers; given a type and bytes, it offers them.
class SilentClipboardOwner {
public:
    explicit SilentClipboardOwner(std::string type = {}, QByteArray bytes = {}) : m_type(std::move(type)), m_bytes(std::move(bytes)) {
        int screen = 0;
        m_c = xcb_connect(nullptr, &screen);
        if (!m_c || xcb_connection_has_error(m_c)) return;
        xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        const xcb_window_t window = xcb_generate_id(m_c);
        // A selection needs a window as its owner; this one is never mapped, and input-only is
        // enough as nothing is drawn.
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, root->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          root->root_visual, 0, nullptr);
        xcb_intern_atom_reply_t* clipboard = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, 9, "CLIPBOARD"), nullptr);
        if (!clipboard) return;
        xcb_set_selection_owner(m_c, window, clipboard->atom, XCB_CURRENT_TIME);
        std::free(clipboard);
        const auto intern = [this](const std::string& name) {
            xcb_intern_atom_reply_t* reply =
                xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(name.size()), name.c_str()), nullptr);
            const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
            std::free(reply);
            return atom;
        };
        // XCB_ATOM_NONE for the offered type is what keeps the thread silent later on.
        const xcb_atom_t targets = intern("TARGETS"), offered = m_type.empty() ? XCB_ATOM_NONE : intern(m_type);
        xcb_flush(m_c);
        m_ok = true;
        m_thread = std::thread([this, targets, offered] {
            while (!m_stop) {
                // The 50 ms limit lets the loop notice m_stop without traffic, and picks up events
                // that a reply read in Requests() has already moved into xcb's queue, where poll
                // cannot see them.
                pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
                ::poll(&fd, 1, 50);
                while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
                    // The top bit only marks events sent by another client, so it is masked off
                    // before comparing.
                    if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
                        const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
                        {
                            std::lock_guard lock(m_mutex);
                            m_properties.push_back(request->property);
                        }
                        // Recorded before it is answered, so a requestor that has its answer is
                        // already listed in Requests().
                        if (offered != XCB_ATOM_NONE) Answer(*request, targets, offered);
                    }
                    std::free(event);
                }
            }
        });
    }
    ~SilentClipboardOwner() {
        m_stop = true;
        // The thread uses the connection until it ends, so the join must come before the
        // disconnect.
        if (m_thread.joinable()) m_thread.join();
        if (m_c) xcb_disconnect(m_c);
    }
    bool Ok() const { return m_ok; }
    // The names of the properties the requests so far asked to be answered in.
    std::vector<std::string> Requests() {
        std::vector<xcb_atom_t> atoms;
        {
            std::lock_guard lock(m_mutex);
            // Copied so that the lock is not held during the server round trips below.
            atoms = m_properties;
        }
        std::vector<std::string> names;
        for (xcb_atom_t atom : atoms) {
            xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, atom), nullptr);
            // The name comes without a terminating zero, hence the explicit length; an atom whose
            // name cannot be fetched is listed as "?".
            names.push_back(name ? std::string(xcb_get_atom_name_name(name), size_t(xcb_get_atom_name_name_length(name))) : "?");
            std::free(name);
        }
        return names;
    }

private:
    void Answer(const xcb_selection_request_event_t& request, xcb_atom_t targets, xcb_atom_t offered) {
        xcb_atom_t property = request.property;
        if (request.target == targets) {
            const xcb_atom_t list[] = {targets, offered};
            // Format 32 counts in atoms, so 2 stands for both entries; below, format 8 counts in
            // bytes, so 3000 bytes are passed as 3000.
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2, list);
        } else if (request.target == offered) {
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, property, offered, 8,
                                uint32_t(m_bytes.size()), m_bytes.constData());
        } else {
            // A notify with no property tells the requestor that the conversion was refused.
            property = XCB_ATOM_NONE;
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(m_c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(m_c);
    }

    std::string m_type;
    QByteArray m_bytes;
    xcb_connection_t* m_c = nullptr;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<xcb_atom_t> m_properties;
};

}  // namespace apptest
