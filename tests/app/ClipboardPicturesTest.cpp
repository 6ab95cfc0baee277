// Pictures another program offers on the clipboard that cannot be read whole, and the clipboard
// asked by the menus' updates without waiting for the program that offers it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include <poll.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "common/EventWait.h"
#include "EditorKinds.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "platform/Document.h"
#include "platform/View.h"
#include "util/Texts.h"

namespace {

constexpr int kCmdPasteAsNewImage = 32896;

}  // namespace

// A picture another program offers that cannot be read whole: cut short (a JPEG, a BMP, a PNG) or
// nothing of it arriving. Each paste (Paste as New Image from the menu bar, Ctrl+V in a cursor
// window and in an image window) is offered, and refuses it alike with the words below; no picture
// with a grey part is ever made.
TEST(ClipboardPictures, PicturesThatCannotBeReadWholeAreRefusedInWords) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    QImage picture(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) picture.setPixel(x, y, qRgb(x, y * 2, (x * y) & 0xFF));
    const auto encoded = [&picture](const char* kind) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, kind, 100);
        return bytes;
    };
    const QString cut = QStringLiteral("The clipboard offers a picture of 200 x 100 pixels, but it cannot be read whole (%1 arrived): %2.");
    const auto arrived = [](qsizetype n) { return QString::fromStdString(FormatFileSizeShort(uint64_t(n))); };
    struct Case {
        const char* failure;
        QString type;
        QByteArray bytes;
        QString words;  // the start of the message
    };
    const Case cases[] = {
        {"JPEG cut short", "image/jpeg", encoded("JPEG").left(3000), cut.arg(arrived(3000), "the data ends before the picture does")},
        {"BMP cut short", "image/bmp", encoded("BMP").left(30000), cut.arg(arrived(30000), "the data ends before the picture does")},
        {"PNG cut short", "image/png", encoded("PNG").left(3000), cut.arg(arrived(3000), "Unable to read image data")},
        {"nothing arrived", "image/png", QByteArray(),
         QStringLiteral("The clipboard offers a picture (image/png), but it cannot be read (") + arrived(0) +
             QStringLiteral(" arrived): no data came from the program that offers it.")},
    };
    apptest::EditorKinds editorKinds;
    const QString cursorPath = box.CursorFile("paste.cur");
    CDocument* cursor = box.app->OpenTemplate(kTplStaticCursor, cursorPath);
    ASSERT_NE(cursor, nullptr);
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::blue);
    QApplication::clipboard()->setImage(small);
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdPasteAsNewImage));
    ASSERT_EQ(box.DocsAt(kTplImage).size(), 1u);
    CDocument* image = box.DocsAt(kTplImage)[0];
    enum Way { pasteAsNew, ctrlVInCursor, ctrlVInImage };
    for (const Case& c : cases) {
        for (const Way way : {pasteAsNew, ctrlVInCursor, ctrlVInImage}) {
            SCOPED_TRACE(std::string(c.failure) + (way == pasteAsNew ? ", Paste as New Image" : way == ctrlVInCursor ? ", Ctrl+V in a cursor" : ", Ctrl+V in an image"));
            auto* data = new QMimeData;
            data->setData(c.type, c.bytes);
            QApplication::clipboard()->setMimeData(data);
            box.prompts.messages.clear();
            image->SetModifiedFlag(false);
            cursor->SetModifiedFlag(false);
            if (way == pasteAsNew) {
                ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdPasteAsNewImage)) << "Paste as New Image offered";
            } else {
                CDocument* doc = way == ctrlVInCursor ? cursor : image;
                box.Frame().MdiArea()->setActiveSubWindow(doc->GetFirstView()->GetParentFrame());
                box.Frame().activateWindow();
                doc->GetFirstView()->setFocus();
                QTest::keyClick(doc->GetFirstView(), Qt::Key_V, Qt::ControlModifier);
            }
            ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join(" | ").toStdString();
            EXPECT_TRUE(box.prompts.messages[0].startsWith(c.words)) << box.prompts.messages[0].toStdString();
            EXPECT_EQ(box.DocsAt(kTplImage).size(), 1u) << "no new picture";
            EXPECT_FALSE(image->IsModified());
            EXPECT_FALSE(cursor->IsModified());
        }
    }
}

namespace {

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
        const xcb_atom_t targets = intern("TARGETS"), offered = m_type.empty() ? XCB_ATOM_NONE : intern(m_type);
        xcb_flush(m_c);
        m_ok = true;
        m_thread = std::thread([this, targets, offered] {
            while (!m_stop) {
                pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
                ::poll(&fd, 1, 50);
                while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
                    if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
                        const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
                        {
                            std::lock_guard lock(m_mutex);
                            m_properties.push_back(request->property);
                        }
                        if (offered != XCB_ATOM_NONE) Answer(*request, targets, offered);
                    }
                    std::free(event);
                }
            }
        });
    }
    ~SilentClipboardOwner() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_c) xcb_disconnect(m_c);
    }
    bool Ok() const { return m_ok; }
    // The names of the properties the requests so far asked to be answered in.
    std::vector<std::string> Requests() {
        std::vector<xcb_atom_t> atoms;
        {
            std::lock_guard lock(m_mutex);
            atoms = m_properties;
        }
        std::vector<std::string> names;
        for (xcb_atom_t atom : atoms) {
            xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, atom), nullptr);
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
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2, list);
        } else if (request.target == offered) {
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, property, offered, 8,
                                uint32_t(m_bytes.size()), m_bytes.constData());
        } else {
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

}  // namespace

// Under X11 (run by its own test entry under a real X server): a clipboard owner that never answers.
// The start, the heartbeat's command-state updates and the Edit menu go on without asking it
// anything from the window's thread: the only request it gets is the program's own ask on a
// connection of its own. Paste stays off, as nothing is known to be offered.
TEST(ClipboardOwnerX11, ASilentOwnerHoldsNothing) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "run under X11 by its own test entry";
    SilentClipboardOwner owner;
    ASSERT_TRUE(owner.Ok());
    // The program sees the new owner as another program's clipboard.
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::clipboard()->ownsClipboard(); }, orvtest::kEventWaitMs));
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    for (int tick = 0; tick < 20; ++tick) box.Frame().OnTimer();
    EXPECT_FALSE(apptest::ClickMenuCommand(box.Frame(), kCmdPasteAsNewImage)) << "nothing is known to be offered";
    ASSERT_TRUE(QTest::qWaitFor([&owner] { return !owner.Requests().empty(); }, orvtest::kEventWaitMs));
    for (const std::string& property : owner.Requests()) EXPECT_EQ(property, "ORVANET_CLIPBOARD_TARGETS");
    box.Stop();
}

// Under X11: another program offers a JPEG cut short. Paste as New Image is offered once the
// program has learnt what the clipboard holds, and the paste refuses it in words: the toolkit's
// own image object, which reads the same bytes with a grey part, is not taken instead.
TEST(ClipboardOwnerX11, ACutPictureOfAnotherProgramIsRefusedInWords) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "run under X11 by its own test entry";
    QImage picture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) picture.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, (x * y) & 0xFF));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPEG", 95));
    SilentClipboardOwner owner("image/jpeg", jpeg.left(3000));
    ASSERT_TRUE(owner.Ok());
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    const size_t before = box.DocsAt(kTplImage).size();
    ASSERT_TRUE(QTest::qWaitFor([&box] { return apptest::ClickMenuCommand(box.Frame(), kCmdPasteAsNewImage); },
                                orvtest::kEventWaitMs))
        << "Paste as New Image offered";
    ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join(" | ").toStdString();
    EXPECT_TRUE(box.prompts.messages[0].startsWith("The clipboard offers a picture of 300 x 200 pixels, but it cannot be read whole"))
        << box.prompts.messages[0].toStdString();
    EXPECT_TRUE(box.prompts.messages[0].endsWith("the data ends before the picture does.")) << box.prompts.messages[0].toStdString();
    EXPECT_EQ(box.DocsAt(kTplImage).size(), before) << "no picture with a grey part";
    box.Stop();
}
