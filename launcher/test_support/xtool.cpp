// ilv_xtool: drives top-level windows of an X display for the end-to-end
// checks, without a window manager.
//   ilv_xtool wait TITLE [SECONDS]   waits until a viewable window has that title; prints its id
//   ilv_xtool close TITLE            asks that window to close (WM_DELETE_WINDOW)
//   ilv_xtool shot FILE.png [TITLE]  saves the whole screen, or only that window; fails
//                                    on a picture of one colour (nothing painted)
//   ilv_xtool resize TITLE W H       resizes that window and waits until it has the size
//   ilv_xtool focus TITLE            gives that window the keyboard focus
// Input through the XTEST extension, as from a real mouse and keyboard:
//   ilv_xtool click X Y [TITLE]      left click at X,Y inside the window ("ilvaran" by default)
//   ilv_xtool move X Y [TITLE]       moves the pointer there (e.g. off a control that shows hover)
//   ilv_xtool key KEY...             presses keys in turn: a name (Tab, Return, Escape,
//                                    BackSpace, Left, F5, ...), one character, or a
//                                    combination such as ctrl+w or shift+Tab
//   ilv_xtool type TEXT              types printable ASCII text
// Keys go to the window holding the keyboard focus. Without a window manager
// nothing gives it: Qt takes it on a click, or "focus" sets it. Coordinates are
// in X pixels (device pixel ratio 1 under Xvfb).

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cctype>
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
            const bool named =
                property(c, w, netName, utf8) == title || property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) == title;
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
    std::fprintf(stderr, "usage: ilv_xtool wait TITLE [SECONDS] | close TITLE | shot FILE.png [TITLE]\n"
                         "       | resize TITLE W H | focus TITLE | click X Y [TITLE] | move X Y [TITLE]\n"
                         "       | key KEY... | type TEXT\n");
    return 2;
}

// Waits until the server has handled every request sent so far.
void sync(xcb_connection_t *c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool hasXtest(xcb_connection_t *c)
{
    auto *r = xcb_test_get_version_reply(c, xcb_test_get_version(c, 2, 2), nullptr);
    const bool ok = r != nullptr;
    std::free(r);
    return ok;
}

// One fake event, handled by the server before this returns.
bool fake(xcb_connection_t *c, uint8_t type, uint8_t detail, xcb_window_t root = XCB_WINDOW_NONE, int16_t x = 0,
          int16_t y = 0)
{
    xcb_generic_error_t *e =
        xcb_request_check(c, xcb_test_fake_input_checked(c, type, detail, XCB_CURRENT_TIME, root, x, y, 0));
    if (e) {
        std::fprintf(stderr, "ilv_xtool: fake input failed (X error %d)\n", int(e->error_code));
        std::free(e);
        return false;
    }
    sync(c);
    return true;
}

constexpr uint32_t kShiftL = 0xffe1, kControlL = 0xffe3, kAltL = 0xffe9, kSuperL = 0xffeb;

// The keysym of a key's name, or 0.
uint32_t keysymOf(const std::string &name)
{
    static const std::pair<const char *, uint32_t> named[] = {
        {"Tab", 0xff09},       {"Return", 0xff0d},   {"Enter", 0xff0d},        {"Escape", 0xff1b},
        {"BackSpace", 0xff08}, {"Delete", 0xffff},   {"Home", 0xff50},         {"Left", 0xff51},
        {"Up", 0xff52},        {"Right", 0xff53},    {"Down", 0xff54},         {"Page_Up", 0xff55},
        {"Page_Down", 0xff56}, {"End", 0xff57},      {"Insert", 0xff63},       {"space", 0x20},
        {"shift", kShiftL},    {"ctrl", kControlL},  {"control", kControlL},   {"alt", kAltL},
        {"super", kSuperL},    {"Shift_L", kShiftL}, {"Control_L", kControlL}, {"Alt_L", kAltL},
    };
    for (const auto &[n, sym] : named)
        if (name == n)
            return sym;
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        const int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 12)
            return uint32_t(0xffbe + n - 1);
    }
    if (name.size() == 1 && name[0] >= 0x20 && name[0] < 0x7f)
        return uint32_t(static_cast<unsigned char>(name[0])); // Latin-1 keysyms are their code points
    return 0;
}

// The server's keyboard mapping: keycode and whether Shift gives the keysym.
class Keymap {
public:
    explicit Keymap(xcb_connection_t *c)
    {
        const xcb_setup_t *setup = xcb_get_setup(c);
        min_ = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto *r = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, min_, uint8_t(count)), nullptr);
        if (r) {
            per_ = r->keysyms_per_keycode;
            const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(r);
            syms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(r));
        }
        std::free(r);
    }
    // False when no key gives sym.
    bool find(uint32_t sym, uint8_t *code, bool *shift) const
    {
        for (int column = 0; column < 2 && column < per_; ++column)
            for (std::size_t k = 0; per_ > 0 && k < syms_.size() / std::size_t(per_); ++k)
                if (syms_[k * std::size_t(per_) + std::size_t(column)] == sym) {
                    *code = uint8_t(min_ + k);
                    *shift = column == 1;
                    return true;
                }
        return false;
    }

private:
    uint8_t min_ = 8;
    int per_ = 0;
    std::vector<xcb_keysym_t> syms_;
};

// Presses the keys of a combination in order and releases them in reverse.
bool pressCombination(xcb_connection_t *c, const Keymap &map, const std::string &combo)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    // "+" alone, or as the last part ("ctrl++"), is the key itself.
    while (from < combo.size()) {
        std::size_t plus = combo.find('+', from + 1);
        if (plus == std::string::npos || plus == combo.size() - 1) {
            parts.push_back(combo.substr(from));
            break;
        }
        parts.push_back(combo.substr(from, plus - from));
        from = plus + 1;
    }
    std::vector<uint8_t> codes;
    bool needShift = false;
    bool hasShift = false;
    for (const std::string &part : parts) {
        const uint32_t sym = keysymOf(part);
        uint8_t code = 0;
        bool shift = false;
        if (!sym || !map.find(sym, &code, &shift)) {
            std::fprintf(stderr, "ilv_xtool: no key \"%s\"\n", part.c_str());
            return false;
        }
        hasShift = hasShift || sym == kShiftL;
        needShift = needShift || shift;
        codes.push_back(code);
    }
    if (needShift && !hasShift) {
        uint8_t code = 0;
        bool shift = false;
        if (!map.find(kShiftL, &code, &shift))
            return false;
        codes.insert(codes.begin(), code);
    }
    for (uint8_t code : codes) {
        if (!fake(c, XCB_KEY_PRESS, code))
            return false;
        pause(8);
    }
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
        if (!fake(c, XCB_KEY_RELEASE, *it))
            return false;
        pause(8);
    }
    pause(25);
    return true;
}

bool geometry(xcb_connection_t *c, xcb_window_t w, int *width, int *height)
{
    auto *r = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!r)
        return false;
    *width = r->width;
    *height = r->height;
    std::free(r);
    return true;
}

bool uniform(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (line[x] != first)
                return false;
    }
    return true;
}

int toInt(const char *text, bool *ok)
{
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    *ok = end != text && *end == '\0' && v >= -32768 && v <= 32767;
    return int(v);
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
        const QImage image = screen ? screen->grabWindow(target).toImage() : QImage();
        if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[2]))) {
            std::fprintf(stderr, "ilv_xtool: cannot save a screenshot to %s\n", argv[2]);
            return 1;
        }
        if (uniform(image)) {
            std::fprintf(stderr, "ilv_xtool: the screenshot %s is of one colour\n", argv[2]);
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

    if (cmd == "key" || cmd == "type" || cmd == "click" || cmd == "move") {
        if (!hasXtest(c)) {
            std::fprintf(stderr, "ilv_xtool: the display has no XTEST extension\n");
            xcb_disconnect(c);
            return 1;
        }
    }
    if (cmd == "key" || cmd == "type") {
        const Keymap map(c);
        bool ok = true;
        if (cmd == "key") {
            for (int i = 2; ok && i < argc; ++i)
                ok = pressCombination(c, map, argv[i]);
        } else {
            for (const char *p = argv[2]; ok && *p; ++p) {
                if (*p < 0x20 || *p >= 0x7f) {
                    std::fprintf(stderr, "ilv_xtool: type takes printable ASCII only\n");
                    ok = false;
                } else {
                    ok = pressCombination(c, map, std::string(1, *p));
                }
            }
        }
        xcb_disconnect(c);
        return ok ? 0 : 1;
    }
    if (cmd == "click" || cmd == "move") {
        bool okX = false, okY = false;
        const int x = toInt(argv[2], &okX);
        const int y = argc > 3 ? toInt(argv[3], &okY) : 0;
        if (!okX || !okY) {
            xcb_disconnect(c);
            return usage();
        }
        const std::string name = argc > 4 ? argv[4] : "ilvaran";
        const xcb_window_t w = findWindow(c, root, name);
        if (!w) {
            std::fprintf(stderr, "ilv_xtool: no window \"%s\"\n", name.c_str());
            xcb_disconnect(c);
            return 1;
        }
        auto *at =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, int16_t(x), int16_t(y)), nullptr);
        if (!at) {
            xcb_disconnect(c);
            return 1;
        }
        const int16_t rx = at->dst_x, ry = at->dst_y;
        std::free(at);
        // Moving first gives the widget its enter and hover events, as a pointer would.
        bool ok = fake(c, XCB_MOTION_NOTIFY, 0, root, rx, ry);
        pause(60);
        if (cmd == "move") {
            xcb_disconnect(c);
            return ok ? 0 : 1;
        }
        ok = ok && fake(c, XCB_BUTTON_PRESS, 1);
        pause(40);
        ok = ok && fake(c, XCB_BUTTON_RELEASE, 1);
        pause(40);
        xcb_disconnect(c);
        return ok ? 0 : 1;
    }
    if (cmd == "focus") {
        const xcb_window_t w = findWindow(c, root, title);
        if (!w) {
            std::fprintf(stderr, "ilv_xtool: no window \"%s\"\n", title.c_str());
            xcb_disconnect(c);
            return 1;
        }
        xcb_generic_error_t *e =
            xcb_request_check(c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME));
        sync(c);
        xcb_disconnect(c);
        if (e) {
            std::fprintf(stderr, "ilv_xtool: cannot focus the window (X error %d)\n", int(e->error_code));
            std::free(e);
            return 1;
        }
        pause(100); // Qt activates the window on the focus event
        return 0;
    }
    if (cmd == "resize") {
        bool okW = false, okH = false;
        const int width = argc > 3 ? toInt(argv[3], &okW) : 0;
        const int height = argc > 4 ? toInt(argv[4], &okH) : 0;
        if (!okW || !okH || width <= 0 || height <= 0) {
            xcb_disconnect(c);
            return usage();
        }
        const xcb_window_t w = findWindow(c, root, title);
        if (!w) {
            std::fprintf(stderr, "ilv_xtool: no window \"%s\"\n", title.c_str());
            xcb_disconnect(c);
            return 1;
        }
        const uint32_t size[] = {uint32_t(width), uint32_t(height)};
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(c);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int cw = 0, ch = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (geometry(c, w, &cw, &ch) && cw == width && ch == height) {
                xcb_disconnect(c);
                return 0;
            }
            pause(20);
        }
        std::fprintf(stderr, "ilv_xtool: the window is %dx%d, not %dx%d\n", cw, ch, width, height);
        xcb_disconnect(c);
        return 1;
    }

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
