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
// Controls by their accessible name, as a screen reader finds them (AT-SPI on
// the session's accessibility bus; the client runs with
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1). NAME is the exact name, or re:REGEX;
// ROLE an AT-SPI role name ("push button", "text", "label", ...) or any; a
// control counts when it is showing and some of it is inside every control
// around it (not scrolled away); an item a list reports off the screen counts
// as scrolled away:
//   ilv_xtool names [APP]            lists the controls shown: role, name, rectangle
//   ilv_xtool find NAME [ROLE]       prints the rectangle X Y W H of the one control
//   ilv_xtool click-name NAME [ROLE] [N]  left click on it (the Nth of several, from 1),
//                                    once it is there (20 s at most), scrolled into
//                                    view with the wheel first
//   ilv_xtool show-name NAME [ROLE] [N]   the same without the click: scrolls it into view
//   ilv_xtool wait-name NAME [SECONDS] [ROLE]  waits until such a control is shown
//                                    (or only scrolled out of view)
//   ilv_xtool wait-gone NAME [SECONDS] [ROLE]  waits until none is
//   ilv_xtool still TITLE [SECONDS]  waits until the window's picture stays the same
//                                    for 200 ms (no animation running)
//   ilv_xtool wheel NAME [ROLE] [NOTCHES]  turns the wheel over the first such control
//                                    shown, NOTCHES times (10; negative: up)
// One process for many commands (a check's whole run), with one
// accessibility connection:
//   ilv_xtool serve                  reads commands from stdin (see serve() below)
// and, in it, the application's events as a listening screen reader receives
// them (see eventsCommand()): listen, events, last-focus, heard NAME [ROLE].
// Keys go to the window holding the keyboard focus. Without a window manager
// nothing gives it: Qt takes it on a click, or "focus" sets it. Coordinates are
// in X pixels (device pixel ratio 1 under Xvfb).

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <unistd.h>

#include <cctype>
#include <iostream>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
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
    std::fprintf(stderr,
                 "usage: ilv_xtool wait TITLE [SECONDS] | close TITLE | shot FILE.png [TITLE]\n"
                 "       | resize TITLE W H | focus TITLE | click X Y [TITLE] | move X Y [TITLE]\n"
                 "       | key KEY... | type TEXT | names [APP] | find NAME [ROLE] | whole NAME [ROLE]\n"
                 "       | click-name NAME [ROLE] [N] | show-name NAME [ROLE] [N]\n"
                 "       | wait-name NAME [SECONDS] [ROLE] | wait-gone NAME [SECONDS] [ROLE]\n"
                 "       | still TITLE [SECONDS] | wheel NAME [ROLE] [NOTCHES] | unnamed [APP] | focused [APP]\n"
                 "       | states NAME [ROLE] | listen | events | last-focus | heard NAME [ROLE]\n");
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

// Moves the pointer to root coordinates x,y and, with click, presses and
// releases the left button there. Moving first gives the widget its enter
// and hover events, as a pointer would.
// Two clicks near one spot closer in time than a double-click are one
// double-click to Qt: a click near the one before waits out that span
// (Qt's 400 ms, with a margin) as a person's two separate clicks would.
bool pointerAt(xcb_connection_t *c, xcb_window_t root, int x, int y, bool click)
{
    using Clock = std::chrono::steady_clock;
    static std::optional<std::pair<QPoint, Clock::time_point>> lastClick;
    bool ok = fake(c, XCB_MOTION_NOTIFY, 0, root, int16_t(x), int16_t(y));
    pause(60);
    if (!click)
        return ok;
    constexpr auto kDoubleClick = std::chrono::milliseconds(500);
    if (lastClick && (QPoint(x, y) - lastClick->first).manhattanLength() < 20) {
        const auto since = Clock::now() - lastClick->second;
        if (since < kDoubleClick)
            std::this_thread::sleep_for(kDoubleClick - since);
    }
    ok = ok && fake(c, XCB_BUTTON_PRESS, 1);
    pause(40);
    ok = ok && fake(c, XCB_BUTTON_RELEASE, 1);
    lastClick.emplace(QPoint(x, y), Clock::now());
    pause(40);
    return ok;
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

// Presses the keys of a combination in order and releases them in reverse,
// then lets `rest` ms pass.
bool pressCombination(xcb_connection_t *c, const Keymap &map, const std::string &combo, int rest = 25)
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
    pause(rest);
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

// --- AT-SPI ---------------------------------------------------------------

struct Node {
    QString service;
    QString path;
    int parent = -1;
    QString name;
    QString role;
    bool showing = false;
    // An item of a showing list that the list reports off the screen
    // (scrolled out of view).
    bool offscreen = false;
    QRect rect;    // on the screen
    QRect visible; // the part inside every control around it
};

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

QDBusMessage call(const QString &service, const QString &path, const QString &iface, const QString &method,
                  const QVariantList &args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, iface, method);
    m.setArguments(args);
    return m;
}

QDBusArgument firstArgument(const QDBusMessage &reply)
{
    const QVariantList args = reply.arguments();
    return args.isEmpty() ? QDBusArgument() : args.first().value<QDBusArgument>();
}

// An a(so) reply: the (service, path) of each child.
QList<QPair<QString, QString>> references(const QDBusMessage &reply)
{
    QList<QPair<QString, QString>> out;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    const QDBusArgument arg = firstArgument(reply);
    arg.beginArray();
    while (!arg.atEnd()) {
        QString service;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> service >> path;
        arg.endStructure();
        out.append({service, path.path()});
    }
    arg.endArray();
    return out;
}

class Accessibility {
public:
    bool open()
    {
        QDBusMessage reply =
            QDBusConnection::sessionBus().call(call(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                    QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                                               QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            std::fprintf(stderr, "ilv_xtool: no accessibility bus (%s)\n", qPrintable(reply.errorMessage()));
            return false;
        }
        bus_ = QDBusConnection::connectToBus(reply.arguments().first().toString(), QStringLiteral("a11y"));
        if (!bus_.isConnected()) {
            std::fprintf(stderr, "ilv_xtool: cannot connect to the accessibility bus\n");
            return false;
        }
        return true;
    }

    // The controls of the application named app, its root first; each
    // level of the tree is asked for in one batch of calls.
    QList<Node> tree(const QString &app)
    {
        QList<Node> nodes;
        const QDBusMessage apps =
            bus_.call(call(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"),
                           kAccessible, QStringLiteral("GetChildren")),
                      QDBus::Block, 5000);
        QList<int> level;
        for (const auto &[service, path] : references(apps)) {
            Node n;
            n.service = service;
            n.path = path;
            const QDBusMessage name = bus_.call(nameCall(n), QDBus::Block, 5000);
            if (name.type() == QDBusMessage::ReplyMessage && !name.arguments().isEmpty() &&
                name.arguments().first().value<QDBusVariant>().variant().toString() == app) {
                n.showing = true;
                n.name = app;
                nodes.append(n);
                level.append(int(nodes.size()) - 1);
            }
        }
        // Each round asks for the names, states and rectangles of one level
        // and, in the same batch, for its children; the children of a node
        // that turns out hidden are dropped unasked.
        QList<QDBusPendingCall> children;
        for (int i : level)
            children.append(childrenCall(nodes[i]));
        while (!level.isEmpty()) {
            QList<int> next;
            for (int k = 0; k < level.size(); ++k) {
                children[k].waitForFinished();
                for (const auto &[service, path] : references(children[k].reply())) {
                    Node n;
                    n.service = service;
                    n.path = path;
                    n.parent = level[k];
                    nodes.append(n);
                    next.append(int(nodes.size()) - 1);
                }
            }
            level.clear();
            for (int i : next)
                if (nodes[nodes[i].parent].showing)
                    level.append(i);
            children.clear();
            for (int i : level)
                children.append(childrenCall(nodes[i]));
            describe(nodes, level);
        }
        return nodes;
    }

    // The node's rectangle on the screen now (null when it is gone).
    QRect extents(const Node &n)
    {
        const QDBusMessage reply = bus_.call(call(n.service, n.path, QStringLiteral("org.a11y.atspi.Component"),
                                                  QStringLiteral("GetExtents"), {QVariant::fromValue(uint(0))}),
                                             QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        const QDBusArgument arg = firstArgument(reply);
        int x = 0, y = 0, w = 0, h = 0;
        arg.beginStructure();
        arg >> x >> y >> w >> h;
        arg.endStructure();
        return QRect(x, y, w, h);
    }

private:
    QDBusPendingCall childrenCall(const Node &n)
    {
        return bus_.asyncCall(call(n.service, n.path, kAccessible, QStringLiteral("GetChildren")), 5000);
    }

    QDBusMessage nameCall(const Node &n)
    {
        return call(n.service, n.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                    {kAccessible, QStringLiteral("Name")});
    }

    // Name, role, state and rectangle of the nodes at indices `which`.
    void describe(QList<Node> &nodes, const QList<int> &which)
    {
        QList<QDBusPendingCall> pending;
        for (int i : which) {
            const Node &n = nodes[i];
            pending.append(bus_.asyncCall(nameCall(n), 5000));
            pending.append(bus_.asyncCall(call(n.service, n.path, kAccessible, QStringLiteral("GetRoleName")), 5000));
            pending.append(bus_.asyncCall(call(n.service, n.path, kAccessible, QStringLiteral("GetState")), 5000));
            pending.append(bus_.asyncCall(call(n.service, n.path, QStringLiteral("org.a11y.atspi.Component"),
                                               QStringLiteral("GetExtents"), {QVariant::fromValue(uint(0))}),
                                          5000));
        }
        for (int k = 0; k < which.size(); ++k) {
            Node &n = nodes[which[k]];
            QDBusPendingCall *p = &pending[4 * k];
            for (int j = 0; j < 4; ++j)
                p[j].waitForFinished();
            const QDBusMessage name = p[0].reply(), role = p[1].reply(), state = p[2].reply(), extents = p[3].reply();
            if (name.type() == QDBusMessage::ReplyMessage && !name.arguments().isEmpty())
                n.name = name.arguments().first().value<QDBusVariant>().variant().toString();
            if (role.type() == QDBusMessage::ReplyMessage && !role.arguments().isEmpty())
                n.role = role.arguments().first().toString();
            if (state.type() == QDBusMessage::ReplyMessage && !state.arguments().isEmpty()) {
                const QVariant v = state.arguments().first();
                QList<uint> words;
                if (v.canConvert<QDBusArgument>())
                    v.value<QDBusArgument>() >> words;
                else
                    words = v.value<QList<uint>>();
                constexpr uint kShowing = 25, kVisible = 30;
                n.showing = !words.isEmpty() && (words[0] >> kShowing & 1u) && (words[0] >> kVisible & 1u);
            }
            if (extents.type() == QDBusMessage::ReplyMessage && !extents.arguments().isEmpty()) {
                const QDBusArgument arg = firstArgument(extents);
                int x = 0, y = 0, w = 0, h = 0;
                arg.beginStructure();
                arg >> x >> y >> w >> h;
                arg.endStructure();
                n.rect = QRect(x, y, w, h);
            }
            const Node *up = n.parent >= 0 ? &nodes[n.parent] : nullptr;
            // A control shows only inside the one around it; the application
            // itself has no rectangle.
            n.visible = up && up->parent >= 0 ? n.rect.intersected(up->visible) : n.rect;
            n.showing = n.showing && (!up || up->showing);
            n.offscreen = !n.showing && up && up->showing && up->role == QLatin1String("list") && !n.rect.isEmpty();
        }
    }

    QDBusConnection bus_{QStringLiteral("none")};
};

} // namespace

namespace xtool {

// The events the application sends, received as a screen reader receives
// them: the registry is told which kinds are wanted (the bridge sends only
// those), and each signal is logged as it arrives.
class EventLog : public QObject {
    Q_OBJECT
public:
    struct Event {
        QString kind; // "object:state-changed:expanded", "focus:"
        int detail = 0;
        QString service, path;
    };

    bool listen()
    {
        if (listening_)
            return true;
        QDBusConnection bus(QStringLiteral("a11y"));
        for (const char *kind : {"object:", "focus:", "window:"}) {
            QDBusMessage m = QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
            m << QString::fromLatin1(kind);
            const QDBusMessage reply = bus.call(m, QDBus::Block, 5000);
            if (reply.type() == QDBusMessage::ErrorMessage) {
                std::fprintf(stderr, "ilv_xtool: cannot listen for %s (%s)\n", kind, qPrintable(reply.errorMessage()));
                return false;
            }
        }
        for (const char *iface : {"org.a11y.atspi.Event.Object", "org.a11y.atspi.Event.Focus"})
            if (!bus.connect(QString(), QString(), QString::fromLatin1(iface), QString(), this,
                             SLOT(take(QDBusMessage)))) {
                std::fprintf(stderr, "ilv_xtool: cannot receive %s\n", iface);
                return false;
            }
        listening_ = true;
        // The bridge asks the registry again once told of a new listener.
        pump(300);
        events.clear();
        return true;
    }
    bool listening() const { return listening_; }

    // Takes in what arrives within `ms` (signals come through the event
    // loop).
    void pump(int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        while (std::chrono::steady_clock::now() < until);
    }

    QList<Event> events;

public Q_SLOTS:
    void take(const QDBusMessage &m)
    {
        const QVariantList args = m.arguments();
        QString member;
        for (const QChar ch : m.member()) {
            if (ch.isUpper() && !member.isEmpty())
                member += QLatin1Char('-');
            member += ch.toLower();
        }
        Event e;
        e.kind = m.interface().section(QLatin1Char('.'), -1).toLower() + QLatin1Char(':') + member;
        if (e.kind == QLatin1String("focus:focus"))
            e.kind = QStringLiteral("focus:");
        else
            e.kind += QLatin1Char(':') + args.value(0).toString();
        e.detail = args.value(1).toInt();
        e.service = m.service();
        e.path = m.path();
        events.append(e);
    }

private:
    bool listening_ = false;
};

} // namespace xtool

namespace {

bool nameMatches(const QString &pattern, const QString &name)
{
    if (pattern.startsWith(QLatin1String("re:")))
        return QRegularExpression(QStringLiteral("^(?:%1)$").arg(pattern.mid(3))).match(name).hasMatch();
    return name == pattern;
}

// The controls shown that match; `clipped` (when given) receives those that
// match but are scrolled out of sight.
QList<Node> matching(const QList<Node> &nodes, const QString &name, const QString &role, QList<Node> *clipped = nullptr)
{
    // A control inside another of the same name (a tile's caption) is that
    // control's part, not one more control.
    QList<bool> hit(nodes.size(), false);
    for (int i = 0; i < nodes.size(); ++i) {
        const Node &n = nodes[i];
        hit[i] = n.parent >= 0 && (n.showing || n.offscreen) && nameMatches(name, n.name) &&
                 (role.isEmpty() || n.role == role);
    }
    QList<Node> out;
    for (int i = 0; i < nodes.size(); ++i) {
        const Node &n = nodes[i];
        if (!hit[i])
            continue;
        bool inner = false;
        for (int p = n.parent; p >= 0 && !inner; p = nodes[p].parent)
            inner = hit[p];
        if (inner)
            continue;
        if (n.showing && !n.visible.isEmpty())
            out.append(n);
        else if (clipped && !n.rect.isEmpty())
            clipped->append(n);
    }
    return out;
}

void printNode(const Node &n)
{
    std::printf("%d %d %d %d\t%s\t%s\n", n.visible.x(), n.visible.y(), n.visible.width(), n.visible.height(),
                qPrintable(n.role), qPrintable(n.name));
}

// Waits until `want` controls named name are shown (or none, when want is
// false); with printing, prints the one found.
int waitName(Accessibility &a11y, const QString &name, const QString &role, double seconds, bool want)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    for (;;) {
        QList<Node> clipped;
        const QList<Node> found = matching(a11y.tree(QStringLiteral("ilvaran")), name, role, &clipped);
        if ((found.isEmpty() && clipped.isEmpty()) != want) {
            if (want)
                printNode(found.isEmpty() ? clipped.first() : found.first());
            return 0;
        }
        if (std::chrono::steady_clock::now() > deadline)
            break;
        pause(50);
    }
    std::fprintf(stderr, "ilv_xtool: %s \"%s\"%s%s within %g s\n", want ? "no control" : "still a control",
                 qPrintable(name), role.isEmpty() ? "" : " as ", qPrintable(role), seconds);
    return 1;
}

// The window's picture, as the X server holds it.
QByteArray windowImage(xcb_connection_t *c, xcb_window_t w)
{
    int width = 0, height = 0;
    if (!geometry(c, w, &width, &height))
        return {};
    auto *r = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, uint16_t(width), uint16_t(height), ~0u), nullptr);
    QByteArray out;
    if (r)
        out = QByteArray(reinterpret_cast<const char *>(xcb_get_image_data(r)), xcb_get_image_data_length(r));
    std::free(r);
    return out;
}

// --- Keyboard reach ---------------------------------------------------------
//   ilv_xtool unnamed [APP]   lists the focusable controls shown without a
//                             name (role, rectangle, object path); fails when
//                             there is one
//   ilv_xtool focused [APP]   prints the control holding the keyboard focus

// The AT-SPI state words of the nodes, asked for in one batch.
QList<quint64> statesOf(const QList<Node> &nodes)
{
    QDBusConnection bus(QStringLiteral("a11y")); // the connection Accessibility::open made
    QList<QDBusPendingCall> pending;
    for (const Node &n : nodes)
        pending.append(bus.asyncCall(call(n.service, n.path, kAccessible, QStringLiteral("GetState")), 5000));
    QList<quint64> out;
    for (QDBusPendingCall &p : pending) {
        p.waitForFinished();
        const QDBusMessage reply = p.reply();
        QList<uint> words;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const QVariant v = reply.arguments().first();
            if (v.canConvert<QDBusArgument>())
                v.value<QDBusArgument>() >> words;
            else
                words = v.value<QList<uint>>();
        }
        out.append(words.size() > 1 ? quint64(words[1]) << 32 | words[0] : words.value(0));
    }
    return out;
}

// The AT-SPI names of the states a check asks about.
QStringList stateNames(quint64 s)
{
    static const std::pair<int, const char *> kNames[] = {
        {3, "busy"},      {4, "checked"},    {5, "collapsed"}, {8, "enabled"},   {9, "expandable"},
        {10, "expanded"}, {11, "focusable"}, {12, "focused"},  {16, "modal"},    {22, "selectable"},
        {23, "selected"}, {25, "showing"},   {30, "visible"},  {41, "checkable"}};
    QStringList out;
    for (const auto &[bit, name] : kNames)
        if (s >> bit & 1u)
            out << QString::fromLatin1(name);
    return out;
}

//   ilv_xtool states NAME [ROLE]   prints the role, the states and the
//                                  description of the first control of that
//                                  name, shown or not (a covered page)
int statesReport(Accessibility &a11y, const QString &name, const QString &role)
{
    QList<Node> hits;
    for (const Node &n : a11y.tree(QStringLiteral("ilvaran")))
        if (n.parent >= 0 && nameMatches(name, n.name) && (role.isEmpty() || n.role == role))
            hits.append(n);
    if (hits.isEmpty()) {
        std::fprintf(stderr, "ilv_xtool: no control \"%s\"\n", qPrintable(name));
        return 1;
    }
    // A shown one first.
    std::stable_sort(hits.begin(), hits.end(), [](const Node &a, const Node &b) { return a.showing > b.showing; });
    const Node &n = hits.first();
    const quint64 s = statesOf({n}).value(0);
    QDBusConnection bus(QStringLiteral("a11y"));
    const QDBusMessage reply = bus.call(call(n.service, n.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                             QStringLiteral("Get"), {kAccessible, QStringLiteral("Description")}),
                                        QDBus::Block, 5000);
    QString description;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        description = reply.arguments().first().value<QDBusVariant>().variant().toString();
    std::printf("%s\t%s\t%s\n", qPrintable(n.role), qPrintable(stateNames(s).join(QLatin1Char(' '))),
                qPrintable(description));
    return 0;
}

int focusReport(Accessibility &a11y, const std::string &cmd, const QString &app)
{
    constexpr int kEnabled = 8, kFocusable = 11, kFocused = 12;
    QList<Node> shown;
    for (const Node &n : a11y.tree(app))
        if (n.parent >= 0 && n.showing)
            shown.append(n);
    const QList<quint64> states = statesOf(shown);
    int found = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const Node &n = shown[i];
        const quint64 s = states[i];
        if (cmd == "focused" && (s >> kFocused & 1u)) {
            printNode(n);
            return 0;
        }
        if (cmd == "unnamed" && (s >> kFocusable & 1u) && (s >> kEnabled & 1u) && n.name.trimmed().isEmpty()) {
            std::printf("%d %d %d %d\t%s\t%s\n", n.rect.x(), n.rect.y(), n.rect.width(), n.rect.height(),
                        qPrintable(n.role), qPrintable(n.path));
            ++found;
        }
    }
    if (cmd == "focused") {
        std::fprintf(stderr, "ilv_xtool: no control holds the focus\n");
        return 1;
    }
    return found ? 1 : 0;
}

// The role and name of an object now; "gone" when it is no more.
QString roleAndName(const QString &service, const QString &path)
{
    QDBusConnection bus(QStringLiteral("a11y"));
    const QDBusMessage role =
        bus.call(call(service, path, kAccessible, QStringLiteral("GetRoleName")), QDBus::Block, 5000);
    const QDBusMessage name = bus.call(call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                            QStringLiteral("Get"), {kAccessible, QStringLiteral("Name")}),
                                       QDBus::Block, 5000);
    if (role.type() != QDBusMessage::ReplyMessage || role.arguments().isEmpty() ||
        name.type() != QDBusMessage::ReplyMessage || name.arguments().isEmpty())
        return QStringLiteral("gone\t");
    return role.arguments().first().toString() + QLatin1Char('\t') +
           name.arguments().first().value<QDBusVariant>().variant().toString();
}

QString descriptionOf(const Node &n)
{
    QDBusConnection bus(QStringLiteral("a11y"));
    const QDBusMessage reply = bus.call(call(n.service, n.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                             QStringLiteral("Get"), {kAccessible, QStringLiteral("Description")}),
                                        QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        return reply.arguments().first().value<QDBusVariant>().variant().toString();
    return {};
}

// What "serve" keeps between commands: the event log, how far "events" and
// "heard" have read it, and the descriptions "heard" holds.
struct Listening {
    xtool::EventLog log;
    qsizetype printed = 0;
    qsizetype heard = 0;
    QHash<QString, QString> descriptions; // by service and path
};

Listening &listening()
{
    static auto *l = new Listening; // lives as long as the process
    return *l;
}

//   ilv_xtool listen              starts logging the application's events
//   ilv_xtool events              prints the events since the last "events":
//                                 kind, detail, the object's role and name now
//   ilv_xtool last-focus          the role and name of the last focus event's object
//   ilv_xtool last-focus-path     the same, then those of the objects around it
//   ilv_xtool heard NAME [ROLE]   the description of that control as a reader that
//                                 read it once and follows the events holds it
int eventsCommand(Accessibility &a11y, const std::string &cmd, const QString &name, const QString &role)
{
    Listening &l = listening();
    if (!l.log.listen())
        return 1;
    if (cmd == "listen") {
        l.printed = l.heard = 0;
        l.log.events.clear();
        l.descriptions.clear();
        return 0;
    }
    l.log.pump(300);
    const QList<xtool::EventLog::Event> &events = l.log.events;
    if (cmd == "events") {
        for (; l.printed < events.size(); ++l.printed) {
            const auto &e = events[l.printed];
            std::printf("%s\t%d\t%s\n", qPrintable(e.kind), e.detail, qPrintable(roleAndName(e.service, e.path)));
        }
        return 0;
    }
    if (cmd == "last-focus" || cmd == "last-focus-path") {
        for (qsizetype i = events.size() - 1; i >= 0; --i)
            if (events[i].kind == QLatin1String("focus:")) {
                std::printf("%s\n", qPrintable(roleAndName(events[i].service, events[i].path)));
                // With -path, the objects around it up to the window.
                QString path = events[i].path;
                QDBusConnection bus(QStringLiteral("a11y"));
                for (int up = 0; cmd == "last-focus-path" && up < 12; ++up) {
                    const QDBusMessage reply =
                        bus.call(call(events[i].service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                      QStringLiteral("Get"), {kAccessible, QStringLiteral("Parent")}),
                                 QDBus::Block, 5000);
                    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                        break;
                    const QDBusArgument arg =
                        reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
                    QString service;
                    QDBusObjectPath parent;
                    arg.beginStructure();
                    arg >> service >> parent;
                    arg.endStructure();
                    path = parent.path();
                    if (path.endsWith(QLatin1String("/root")) || path.endsWith(QLatin1String("/null")))
                        break;
                    std::printf("  in %s\n", qPrintable(roleAndName(events[i].service, path)));
                }
                return 0;
            }
        std::fprintf(stderr, "ilv_xtool: no focus event\n");
        return 1;
    }
    // heard
    for (; l.heard < events.size(); ++l.heard)
        if (events[l.heard].kind == QLatin1String("object:property-change:accessible-description"))
            l.descriptions.remove(events[l.heard].service + events[l.heard].path);
    QList<Node> hits;
    for (const Node &n : a11y.tree(QStringLiteral("ilvaran")))
        if (n.parent >= 0 && n.showing && nameMatches(name, n.name) && (role.isEmpty() || n.role == role))
            hits.append(n);
    if (hits.isEmpty()) {
        std::fprintf(stderr, "ilv_xtool: no control \"%s\"\n", qPrintable(name));
        return 1;
    }
    const QString key = hits.first().service + hits.first().path;
    if (!l.descriptions.contains(key))
        l.descriptions.insert(key, descriptionOf(hits.first()));
    std::printf("%s\n", qPrintable(l.descriptions.value(key)));
    return 0;
}

} // namespace

// One command. `served` is the open accessibility connection of "serve",
// whose application object exists already; null for a command of its own.
int run(int argc, char **argv, Accessibility *served)
{
    if (argc < 2)
        return usage();
    const std::string cmd = argv[1];
    if (cmd == "shot" && argc < 3)
        return usage();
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
        std::optional<QGuiApplication> app;
        if (!served) {
            qputenv("QT_QPA_PLATFORM", "xcb");
            app.emplace(argc, argv);
        }
        QScreen *screen = QGuiApplication::primaryScreen();
        const QImage image = screen ? screen->grabWindow(target).toImage() : QImage();
        // Light compression: the pictures are for a person to look at, and
        // the default level takes several times as long to write.
        constexpr int kPngQuality = 80;
        if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[2]), nullptr, kPngQuality)) {
            std::fprintf(stderr, "ilv_xtool: cannot save a screenshot to %s\n", argv[2]);
            return 1;
        }
        if (uniform(image)) {
            std::fprintf(stderr, "ilv_xtool: the screenshot %s is of one colour\n", argv[2]);
            return 1;
        }
        return 0;
    }

    std::optional<QCoreApplication> core;
    Accessibility own;
    Accessibility &a11y = served ? *served : own;
    if (cmd == "unnamed" || cmd == "focused") {
        if (!served) {
            core.emplace(argc, argv);
            if (!a11y.open())
                return 1;
        }
        return focusReport(a11y, cmd, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("ilvaran"));
    }
    if (cmd == "listen" || cmd == "events" || cmd == "last-focus" || cmd == "last-focus-path" || cmd == "heard") {
        if (!served) {
            std::fprintf(stderr, "ilv_xtool: %s needs serve\n", cmd.c_str());
            return 2;
        }
        if (cmd == "heard" && argc < 3)
            return usage();
        return eventsCommand(a11y, cmd, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString(),
                             argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
    }
    const bool byName = cmd == "names" || cmd == "find" || cmd == "click-name" || cmd == "show-name" ||
                        cmd == "wait-name" || cmd == "wait-gone" || cmd == "wheel" || cmd == "states" || cmd == "whole";
    if (argc < 3 && cmd != "names")
        return usage();
    if (byName) {
        if (!served) {
            core.emplace(argc, argv);
            if (!a11y.open())
                return 1;
        }
        const QString arg2 = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
        if (cmd == "names") {
            for (const Node &n : a11y.tree(arg2.isEmpty() ? QStringLiteral("ilvaran") : arg2))
                if (n.parent >= 0 && n.showing && !n.visible.isEmpty())
                    printNode(n);
            return 0;
        }
        if (cmd == "wait-name" || cmd == "wait-gone") {
            const double seconds = argc > 3 ? std::atof(argv[3]) : 20.0;
            const QString role = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
            return waitName(a11y, arg2, role, seconds, cmd == "wait-name");
        }
        const QString role = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
        if (cmd == "states")
            return statesReport(a11y, arg2, role);
        if (cmd == "find") {
            const QList<Node> found = matching(a11y.tree(QStringLiteral("ilvaran")), arg2, role);
            if (found.size() != 1) {
                std::fprintf(stderr, "ilv_xtool: %lld controls \"%s\"\n", qlonglong(found.size()), argv[2]);
                return 1;
            }
            printNode(found.first());
            return 0;
        }
        if (cmd == "whole") {
            // Whether the one shown control of that name shows whole: its
            // rectangle and the part inside every control around it.
            const QList<Node> found = matching(a11y.tree(QStringLiteral("ilvaran")), arg2, role);
            if (found.size() != 1) {
                std::fprintf(stderr, "ilv_xtool: %lld controls \"%s\"\n", qlonglong(found.size()), argv[2]);
                return 1;
            }
            const Node &n = found.first();
            std::printf("%d %d %d %d\t%d %d %d %d\n", n.rect.x(), n.rect.y(), n.rect.width(), n.rect.height(),
                        n.visible.x(), n.visible.y(), n.visible.width(), n.visible.height());
            return n.visible == n.rect ? 0 : 1;
        }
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

    if (cmd == "click-name" || cmd == "show-name") {
        if (!hasXtest(c)) {
            std::fprintf(stderr, "ilv_xtool: the display has no XTEST extension\n");
            xcb_disconnect(c);
            return 1;
        }
        const QString name = QString::fromLocal8Bit(argv[2]);
        const QString role = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
        const int nth = argc > 4 ? std::atoi(argv[4]) : 0;
        // Waits up to 20 s for it to appear; scrolls with the wheel over the
        // area that hides it until it shows.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int step = 0; step < 80 && std::chrono::steady_clock::now() < deadline;) {
            const QList<Node> nodes = a11y.tree(QStringLiteral("ilvaran"));
            QList<Node> clipped;
            const QList<Node> found = matching(nodes, name, role, &clipped);
            if (nth == 0 && found.size() > 1) {
                std::fprintf(stderr, "ilv_xtool: %lld controls \"%s\"; say which\n", qlonglong(found.size()), argv[2]);
                for (const Node &n : found)
                    printNode(n);
                xcb_disconnect(c);
                return 1;
            }
            const int index = nth > 0 ? nth - 1 : 0;
            if (index < found.size()) {
                // A control still sliding in is clicked where it comes to rest.
                const Node &target = found[index];
                QRect was = target.rect;
                bool moved = false;
                for (int tries = 0; tries < 60; ++tries) {
                    pause(40);
                    const QRect now = a11y.extents(target);
                    if (now == was)
                        break;
                    was = now;
                    moved = true;
                }
                if (moved)
                    continue; // look again: what covers it may have changed too
                const QPoint at = target.visible.center();
                const bool ok = cmd == "show-name" || pointerAt(c, root, at.x(), at.y(), true);
                xcb_disconnect(c);
                return ok ? 0 : 1;
            }
            if (clipped.isEmpty()) {
                pause(50);
                continue;
            }
            // The innermost control around it that does not hold it.
            const Node &target = clipped.first();
            const Node *area = nullptr;
            for (int p = target.parent; p >= 0; p = nodes[p].parent)
                if (!nodes[p].visible.isEmpty() && !nodes[p].visible.contains(target.rect.center())) {
                    area = &nodes[p];
                    break;
                }
            // None hides it (it lies inside every control around it) or what
            // holds it still slides in: wait for it to come to rest rather
            // than scroll a list that is only moving.
            if (!area) {
                pause(50);
                continue;
            }
            if (a11y.extents(*area) != area->rect) {
                pause(40);
                continue;
            }
            ++step;
            const QPoint at = area->visible.center();
            const uint8_t wheel = target.rect.center().y() > area->visible.center().y() ? 5 : 4;
            bool ok = fake(c, XCB_MOTION_NOTIFY, 0, root, int16_t(at.x()), int16_t(at.y()));
            for (int notch = 0; ok && notch < 3; ++notch)
                ok = fake(c, XCB_BUTTON_PRESS, wheel) && fake(c, XCB_BUTTON_RELEASE, wheel);
            if (!ok)
                break;
            pause(60);
            // Scrolling is progress: the time to appear starts again.
            deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        }
        std::fprintf(stderr, "ilv_xtool: no control \"%s\"%s%s to %s\n", argv[2], role.isEmpty() ? "" : " as ",
                     qPrintable(role), cmd == "show-name" ? "show" : "click");
        xcb_disconnect(c);
        return 1;
    }
    if (cmd == "wheel") {
        const QString role = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
        const int notches = argc > 4 ? std::atoi(argv[4]) : 10;
        const QList<Node> found = matching(a11y.tree(QStringLiteral("ilvaran")), QString::fromLocal8Bit(argv[2]), role);
        bool ok = !found.isEmpty() && hasXtest(c);
        if (!found.isEmpty() && !ok) {
            std::fprintf(stderr, "ilv_xtool: the display has no XTEST extension\n");
        } else if (ok) {
            const QPoint at = found.first().visible.center();
            const uint8_t button = notches < 0 ? 4 : 5;
            ok = fake(c, XCB_MOTION_NOTIFY, 0, root, int16_t(at.x()), int16_t(at.y()));
            for (int notch = 0; ok && notch < std::abs(notches); ++notch)
                ok = fake(c, XCB_BUTTON_PRESS, button) && fake(c, XCB_BUTTON_RELEASE, button);
        } else {
            std::fprintf(stderr, "ilv_xtool: no control \"%s\"%s%s to turn the wheel over\n", argv[2],
                         role.isEmpty() ? "" : " as ", qPrintable(role));
        }
        xcb_disconnect(c);
        return ok ? 0 : 1;
    }
    if (cmd == "still") {
        const xcb_window_t w = findWindow(c, root, title);
        const double seconds = argc > 3 ? std::atof(argv[3]) : 10.0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
        QByteArray last;
        auto since = std::chrono::steady_clock::now();
        while (w && std::chrono::steady_clock::now() < deadline) {
            const QByteArray now = windowImage(c, w);
            const auto t = std::chrono::steady_clock::now();
            if (now.isEmpty() || now != last) {
                last = now;
                since = t;
            } else if (t - since >= std::chrono::milliseconds(200)) {
                xcb_disconnect(c);
                return 0;
            }
            pause(40);
        }
        std::fprintf(stderr, "ilv_xtool: the window \"%s\" %s\n", title.c_str(), w ? "kept changing" : "is not there");
        xcb_disconnect(c);
        return 1;
    }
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
                    ok = pressCombination(c, map, std::string(1, *p), 0);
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
        const bool ok = pointerAt(c, root, rx, ry, cmd == "click");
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

namespace {

// The text written to fd so far, from its start; empties it.
std::string takeText(int fd)
{
    std::string out;
    char buffer[4096];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, std::size_t(n));
    if (ftruncate(fd, 0) != 0)
        std::perror("ilv_xtool: ftruncate");
    lseek(fd, 0, SEEK_SET);
    return out;
}

// Each line of text, prefixed with tag, as one reply line.
void relay(FILE *to, char tag, const std::string &text)
{
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::fprintf(to, "%c%s\n", tag, text.substr(from, end - from).c_str());
        from = end + 1;
    }
}

// ilv_xtool serve: the commands above, one a line on stdin, each argument
// ended by the byte 0x1f, with one accessibility connection for all. Each
// reply is the command's output as lines "o<text>" (stdout) and "e<text>"
// (stderr), then "r<status>". The first reply, "r0" or "r1", says whether
// the accessibility bus is there.
int serve(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    FILE *replies = fdopen(dup(STDOUT_FILENO), "w");
    const int realErr = dup(STDERR_FILENO);
    FILE *outFile = std::tmpfile();
    FILE *errFile = std::tmpfile();
    if (!replies || realErr < 0 || !outFile || !errFile)
        return 1;
    const int outFd = fileno(outFile), errFd = fileno(errFile);
    // Nothing but replies reaches the pipe.
    dup2(outFd, STDOUT_FILENO);
    Accessibility a11y;
    dup2(errFd, STDERR_FILENO);
    const bool open = a11y.open();
    std::fflush(stderr);
    dup2(realErr, STDERR_FILENO);
    relay(replies, 'e', takeText(errFd));
    std::fprintf(replies, "r%d\n", open ? 0 : 1);
    std::fflush(replies);
    if (!open)
        return 1;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (std::size_t end; (end = line.find('\x1f', from)) != std::string::npos; from = end + 1)
            fields.push_back(line.substr(from, end - from));
        std::vector<char *> args{argv[0]};
        for (std::string &f : fields)
            args.push_back(f.data());
        args.push_back(nullptr);
        dup2(errFd, STDERR_FILENO);
        const int rc = run(int(args.size()) - 1, args.data(), &a11y);
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(realErr, STDERR_FILENO);
        relay(replies, 'o', takeText(outFd));
        relay(replies, 'e', takeText(errFd));
        std::fprintf(replies, "r%d\n", rc);
        std::fflush(replies);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "serve") == 0)
        return serve(argc, argv);
    return run(argc, argv, nullptr);
}

#include "xtool.moc"
