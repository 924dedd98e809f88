// ilv_xtool: drives top-level windows of an X display for the end-to-end
// checks, without a window manager.
//   ilv_xtool wait TITLE [SECONDS]   waits until a viewable window has that title; prints its id
//   ilv_xtool close TITLE            asks that window to close (WM_DELETE_WINDOW)
//   ilv_xtool shot FILE.png [TITLE]  saves the whole screen, or only that window

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

std::string property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type)
{
    auto *r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 1024), nullptr);
    std::string out;
    if (r && r->format == 8)
        out.assign(static_cast<const char *>(xcb_get_property_value(r)), std::size_t(xcb_get_property_value_length(r)));
    std::free(r);
    return out;
}

bool viewable(xcb_connection_t *c, xcb_window_t w)
{
    auto *r = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool v = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(r);
    return v;
}

std::vector<xcb_window_t> children(xcb_connection_t *c, xcb_window_t w)
{
    auto *r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    std::vector<xcb_window_t> out;
    if (r) {
        const xcb_window_t *kids = xcb_query_tree_children(r);
        out.assign(kids, kids + xcb_query_tree_children_length(r));
    }
    std::free(r);
    return out;
}

// A viewable window titled title among the root's children and grandchildren.
xcb_window_t findWindow(xcb_connection_t *c, xcb_window_t root, const std::string &title)
{
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    std::vector<xcb_window_t> level = children(c, root);
    for (int depth = 0; depth < 2; ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t w : level) {
            const bool named = property(c, w, netName, utf8) == title
                || property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) == title;
            if (named && viewable(c, w))
                return w;
            for (xcb_window_t k : children(c, w))
                next.push_back(k);
        }
        level = std::move(next);
    }
    return XCB_WINDOW_NONE;
}

int usage()
{
    std::fprintf(stderr, "usage: ilv_xtool wait TITLE [SECONDS] | close TITLE | shot FILE.png [TITLE]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    const std::string cmd = argv[1];
    if (cmd == "shot") {
        xcb_window_t target = 0;
        if (argc > 3) {
            xcb_connection_t *c = xcb_connect(nullptr, nullptr);
            if (!xcb_connection_has_error(c))
                target = findWindow(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, argv[3]);
            xcb_disconnect(c);
            if (!target) {
                std::fprintf(stderr, "ilv_xtool: no window \"%s\"\n", argv[3]);
                return 1;
            }
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        QGuiApplication app(argc, argv);
        QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen || !screen->grabWindow(target).save(QString::fromLocal8Bit(argv[2]))) {
            std::fprintf(stderr, "ilv_xtool: cannot save a screenshot to %s\n", argv[2]);
            return 1;
        }
        return 0;
    }

    int screenNo = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNo);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "ilv_xtool: cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNo; ++i)
        xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    const std::string title = argv[2];

    if (cmd == "wait") {
        const double seconds = argc > 3 ? std::atof(argv[3]) : 20.0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
        while (std::chrono::steady_clock::now() < deadline) {
            if (const xcb_window_t w = findWindow(c, root, title)) {
                std::printf("0x%x\n", w);
                xcb_disconnect(c);
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::fprintf(stderr, "ilv_xtool: no window \"%s\" within %g s\n", title.c_str(), seconds);
        xcb_disconnect(c);
        return 1;
    }
    if (cmd == "close") {
        const xcb_window_t w = findWindow(c, root, title);
        if (!w) {
            std::fprintf(stderr, "ilv_xtool: no window \"%s\"\n", title.c_str());
            xcb_disconnect(c);
            return 1;
        }
        xcb_client_message_event_t ev;
        std::memset(&ev, 0, sizeof ev);
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = atom(c, "WM_PROTOCOLS");
        ev.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
        ev.data.data32[1] = XCB_CURRENT_TIME;
        const xcb_void_cookie_t sent =
            xcb_send_event_checked(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
        // Wait until the server has handled it: a request still in flight at
        // disconnection may be dropped.
        xcb_generic_error_t *error = xcb_request_check(c, sent);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
        if (error) {
            std::fprintf(stderr, "ilv_xtool: the close request failed (X error %d)\n", int(error->error_code));
            std::free(error);
            return 1;
        }
        return 0;
    }
    xcb_disconnect(c);
    return usage();
}
