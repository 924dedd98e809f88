// The roll view with 5,000 records, in a window of its own (run it under
// Xvfb): the time from handing the records to the view to its first painted
// frame, every frame of a full scroll from top to bottom, a theme switch
// with the list shown, and the heap the rows take. Then the students list
// itself over a loopback service: from the moment the reply's bytes are
// written to the list's first frame with rows (read, decode, rows, paint),
// a full scroll frame by frame, and the heap that grows meanwhile, each
// beside the bare JSON parse of the same bytes.
//
//     xvfb-run -a build/release/bin/bench_roll [--runs N] [--rows N] [--direct] [--slow] [--pointer-query]
//
// Prints each figure's median over the runs. The scroll's frames are pooled
// and shown three ways: the wall clock of each frame, this thread's
// processor time in it (what is left is waiting: on the X server, or for a
// core on a loaded machine) and the paint of the rows inside the view's
// paint event; frames that drew new rows are shown apart from those that
// drew every row from a kept image. --direct paints the first view's rows
// anew every frame (no kept row images), for comparison; --slow lists each
// frame over 8 ms with its start on the monotonic clock, to look it up in a
// scheduler trace (perf sched record -k CLOCK_MONOTONIC); --pointer-query
// makes the first view ask the X server for the pointer on each scroll step
// (a round trip), as the item view's base does, for comparison. Each run
// also scrolls the toolkit's own list of plain rows the same way, and times
// as many frames that each wait once for another process, to show the
// machine's floor for the frames over 8 ms.

#include "bench_support.h"
#include "core/api_client.h"
#include "core/json.h"
#include "state/app_scope.h"
#include "state/settings_controller.h"
#include "theme/app_theme.h"
#include "ui/institute/people/person_row.h"
#include "ui/institute/people/students_list_page.h"
#include "ui/widgets/common.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <malloc.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace ilv;

namespace {

using bench::median;
using bench::percentile;
using bench::spinUntil;

struct Member {
    QString id;
    QString name;
    QString line;
    bool active;
    bool teaching;
};

QList<Member> members(int n)
{
    static const QStringList first{"Aarav", "Diya", "Ishaan", "Meera", "Kabir", "Ananya", "Rohan", "Saanvi"};
    static const QStringList last{"Sharma", "Iyer", "Nair", "Menon", "Reddy", "Gupta", "Banerjee", "Rao"};
    QList<Member> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append({QStringLiteral("st-%1").arg(i),
                    first.at(i % first.size()) + QLatin1Char(' ') + last.at((i / 3) % last.size()),
                    QStringLiteral("OAK-%1 · %2-A · 2024-2025 · R%3").arg(10000 + i).arg(1 + i / 250).arg(1 + i % 250),
                    i % 7 != 3, i % 3 != 0});
    return out;
}

PersonRow personRow(const Member &m)
{
    return {m.name,
            m.active ? QString() : QStringLiteral("inactive"),
            TagTone::strike,
            m.line,
            {{QStringLiteral("Teacher"), TagTone::quiet},
             {m.teaching ? QStringLiteral("teaching") : QStringLiteral("non-teaching"),
              m.teaching ? TagTone::outline : TagTone::quiet}}};
}

// Counts the frames the view paints. With `queryPointer` a scroll step asks
// the window system where the pointer is, as the item view's base does.
class TimedRoll : public RollView {
public:
    int frames = 0;
    bool queryPointer = false;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        RollView::paintEvent(e);
        ++frames;
    }
    void verticalScrollbarValueChanged(int value) override
    {
        if (queryPointer)
            QAbstractItemView::verticalScrollbarValueChanged(value);
        else
            RollView::verticalScrollbarValueChanged(value);
    }
};

size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// One frame of a timed scroll.
struct Frame {
    double ms;      // wall clock: the scroll, the paint and the flush to the X server
    double cpuMs;   // this thread's processor time meanwhile
    double paintMs; // inside the roll view's paint event
    int drawn;      // rows painted anew (not from a kept image)
    double startS;  // CLOCK_MONOTONIC at its start, to find it in a scheduler trace
};

double monotonicS()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

template <typename Get> std::vector<double> column(const std::vector<Frame> &frames, Get get)
{
    std::vector<double> out;
    out.reserve(frames.size());
    for (const Frame &f : frames)
        out.push_back(get(f));
    return out;
}

// Scrolls the view from the top to the end, 40 px a frame, each frame
// painted at once; returns how many frames there were. `paint` reads what
// the last paint event drew (nothing for a view that does not tell).
int timeScroll(QAbstractItemView *view, std::vector<Frame> &frames,
               const std::function<std::pair<double, int>()> &paint = {})
{
    QScrollBar *bar = view->verticalScrollBar();
    int count = 0;
    for (int y = 0; y <= bar->maximum(); y += 40) {
        QElapsedTimer f;
        f.start();
        const double startS = monotonicS();
        const double cpu = threadCpuMs();
        bar->setValue(y);
        view->viewport()->repaint();
        const double ms = double(f.nsecsElapsed()) / 1e6;
        const auto [paintMs, drawn] = paint ? paint() : std::pair{0.0, 0};
        frames.push_back({ms, threadCpuMs() - cpu, paintMs, drawn, startS});
        ++count;
    }
    return count;
}

int timeScroll(RollView *view, std::vector<Frame> &frames)
{
    return timeScroll(view, frames, [view] {
        return std::pair{double(view->lastPaint().nsecs) / 1e6, view->lastPaint().drawn};
    });
}

// The floor under the goal, without our code: the toolkit's own list of
// plain text rows of the roll's height, scrolled the same way.
class BareRows : public QStyledItemDelegate {
public:
    explicit BareRows(int height) : height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {200, height_}; }

private:
    int height_;
};

int timeBareScroll(int rows, std::vector<Frame> &frames)
{
    QStringList names;
    names.reserve(rows);
    for (int i = 0; i < rows; ++i)
        names << QStringLiteral("Member %1").arg(i);
    QStringListModel model(names);
    QListView view;
    BareRows delegate(PersonRow::height(true));
    view.setItemDelegate(&delegate);
    view.setUniformItemSizes(true);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setModel(&model);
    view.resize(480, 800);
    view.show();
    // Timed from its first frame on, as the roll is.
    spinUntil([&] { return view.windowHandle() && view.windowHandle()->isExposed(); });
    QCoreApplication::processEvents();
    return timeScroll(&view, frames);
}

// The same floor without a window system: frames of the roll's median
// processor time, each waiting once for another process to answer through a
// pipe, as a repaint waits for the display server.
std::vector<Frame> timeRoundTrips(size_t count, double workMs)
{
    std::vector<Frame> frames;
    int ask[2], answer[2];
    if (pipe(ask) != 0 || pipe(answer) != 0)
        return frames;
    const pid_t peer = fork();
    if (peer == 0) {
        close(ask[1]);
        close(answer[0]);
        char c;
        while (read(ask[0], &c, 1) == 1)
            if (write(answer[1], &c, 1) != 1)
                break;
        _exit(0);
    }
    close(ask[0]);
    close(answer[1]);
    frames.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        QElapsedTimer f;
        f.start();
        const double startS = monotonicS();
        const double cpu = threadCpuMs();
        while (threadCpuMs() - cpu < workMs) {}
        char c = 'x';
        if (write(ask[1], &c, 1) != 1 || read(answer[0], &c, 1) != 1)
            break;
        frames.push_back({double(f.nsecsElapsed()) / 1e6, threadCpuMs() - cpu, 0, 0, startS});
    }
    close(ask[1]);
    close(answer[0]);
    waitpid(peer, nullptr, 0);
    return frames;
}

void printSpread(const char *what, const std::vector<double> &v)
{
    const auto over = std::count_if(v.begin(), v.end(), [](double ms) { return ms > 8.0; });
    std::printf("  %-22s median %6.2f ms   p99 %6.2f ms   max %7.2f ms   over 8 ms: %lld of %zu\n", what, median(v),
                percentile(v, 0.99), percentile(v, 1.0), static_cast<long long>(over), v.size());
}

// The scroll's frames: the wall clock, this thread's processor time and the
// paint of the rows; then the frames that drew new rows apart from those
// that drew every row from a kept image, and the worst frame.
bool listSlow = false;

void printFrames(const std::vector<Frame> &frames)
{
    std::printf("scroll frames (40 px each, the viewport painted each frame)\n");
    printSpread("frame", column(frames, [](const Frame &f) { return f.ms; }));
    printSpread("processor time", column(frames, [](const Frame &f) { return f.cpuMs; }));
    printSpread("paint of the rows", column(frames, [](const Frame &f) { return f.paintMs; }));
    // A frame over 8 ms whose processor time alone is not waited for: the
    // X server or a core.
    const auto slow = std::count_if(frames.begin(), frames.end(), [](const Frame &f) { return f.ms > 8.0; });
    const auto working = std::count_if(frames.begin(), frames.end(), [](const Frame &f) { return f.cpuMs > 8.0; });
    std::printf("  %-22s %lld: %lld waiting (processor time under 8 ms), %lld working\n", "frames over 8 ms",
                static_cast<long long>(slow), static_cast<long long>(slow - working), static_cast<long long>(working));
    std::vector<Frame> fresh, kept;
    for (const Frame &f : frames)
        (f.drawn > 0 ? fresh : kept).push_back(f);
    for (const auto &[name, part] : {std::pair{"with new rows", &fresh}, std::pair{"kept rows only", &kept}}) {
        if (part->empty())
            continue;
        const auto ms = column(*part, [](const Frame &f) { return f.ms; });
        const auto paint = column(*part, [](const Frame &f) { return f.paintMs; });
        std::printf("  %-22s %zu frames: frame median %.2f ms, max %.2f ms; paint median %.2f ms, max %.2f ms\n", name,
                    part->size(), median(ms), percentile(ms, 1.0), median(paint), percentile(paint, 1.0));
    }
    if (frames.empty())
        return;
    const Frame worst =
        *std::max_element(frames.begin(), frames.end(), [](const Frame &a, const Frame &b) { return a.ms < b.ms; });
    std::printf("  worst frame            %.2f ms: processor %.2f ms, paint %.2f ms, %d new rows\n", worst.ms,
                worst.cpuMs, worst.paintMs, worst.drawn);
    if (listSlow)
        for (const Frame &f : frames)
            if (f.ms > 8.0)
                std::printf("  slow frame at %.6f s (monotonic): %.2f ms, processor %.2f ms\n", f.startS, f.ms,
                            f.cpuMs);
}

// --- the students list ------------------------------------------------------

// Answers GET /api/students/filters at once and holds GET /api/students until
// release() sends the roll's bytes; the moment they are written is the
// start of the first-frame figure.
class RollServer : public QObject {
public:
    explicit RollServer(QByteArray roll) : roll_(std::move(roll))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { _read(s); });
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(server_.serverPort()); }
    bool holding() const { return held_ != nullptr; }
    // Writes the held roll reply; returns when its bytes are with the system.
    void release()
    {
        _answer(held_, roll_);
        held_ = nullptr;
    }

private:
    void _read(QTcpSocket *s)
    {
        QByteArray &in = buffers_[s];
        in += s->readAll();
        const qsizetype end = in.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray line = in.left(in.indexOf("\r\n"));
        in.clear();
        const QByteArray target = line.split(' ').value(1);
        const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        if (path == "/api/students")
            held_ = s;
        else if (path == "/api/students/filters")
            _answer(
                s,
                R"({"classes":["Grade 1","Grade 2"],"years":["2025-26"],"sections":["A","B"],"total":5000,"active":4839})");
        else
            _answer(s, "{}", 404);
    }
    static void _answer(QTcpSocket *s, const QByteArray &body, int status = 200)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found") +
                          "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n\r\n";
        s->write(head + body);
        s->flush();
        s->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray roll_;
    QTcpSocket *held_ = nullptr;
    QHash<QTcpSocket *, QByteArray> buffers_;
};

QByteArray studentsReply(int n)
{
    static const QStringList first{"Aarav", "Diya", "Ishaan", "Meera", "Kabir", "Ananya", "Rohan", "Saanvi"};
    static const QStringList last{"Sharma", "Iyer", "Nair", "Menon", "Reddy", "Gupta", "Banerjee", "Rao"};
    json::array students;
    students.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const auto s = [](const QString &t) { return json::string(t.toStdString()); };
        students.push_back(json::object{
            {"_id", s(QStringLiteral("st-%1").arg(i))},
            {"instituteId", s(QStringLiteral("OAK-%1").arg(10000 + i))},
            {"ilvaranId", s(QStringLiteral("ILV-ST-%1").arg(40000 + i))},
            {"fullName", s(first.at(i % first.size()) + QLatin1Char(' ') + last.at((i / 3) % last.size()))},
            {"rollNo", s(QString::number(1 + i % 40))},
            {"email", s(QStringLiteral("student%1@mail.example").arg(i))},
            {"phone", s(QStringLiteral("+91 99%1").arg(10000000 + i))},
            {"gender", i % 2 ? "female" : "male"},
            {"dateOfBirth", "2012-04-09T00:00:00.000Z"},
            {"bloodGroup", "B+"},
            {"category", "General"},
            {"className", s(QStringLiteral("Grade %1").arg(1 + i % 10))},
            {"section", i % 3 ? "A" : "B"},
            {"academicYear", "2025-26"},
            {"admissionDate", "2021-06-02"},
            {"exitDate", nullptr},
            {"fatherName", "Ravi Sharma"},
            {"motherName", "Lata Sharma"},
            {"guardianPhone", "+91 98100 00000"},
            {"address", "12 Lakeview Road"},
            {"city", "Pune"},
            {"state", "Maharashtra"},
            {"pincode", "411001"},
            {"status", i % 31 == 30 ? "inactive" : "active"},
            {"aadhaar", "400012345678"},
            {"photo", nullptr}});
    }
    return QByteArray::fromStdString(json::serialize(json::object{{"students", std::move(students)}}));
}

// The page's roll view paints a frame holding rows: the time that frame ends.
class FirstRows : public QObject {
public:
    FirstRows(RollView *view, QElapsedTimer &clock) : view_(view), clock_(clock)
    {
        view->viewport()->installEventFilter(this);
    }
    std::optional<double> at;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !at && !armed_ && view_->roll() && view_->roll()->recordCount() > 0) {
            armed_ = true;
            // Runs once the paint (and the window's flush) is done.
            QTimer::singleShot(0, this, [this] { at = clock_.nsecsElapsed() / 1e6; });
        }
        return false;
    }

private:
    RollView *view_;
    QElapsedTimer &clock_;
    bool armed_ = false;
};

void benchStudents(int runs, int rows)
{
    const QByteArray bytes = studentsReply(rows);
    std::vector<double> parse, decode, first, heap;
    std::vector<Frame> frames;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer d;
        d.start();
        const json::value parsed = json::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        parse.push_back(d.nsecsElapsed() / 1e6);
        QList<Student> records;
        records.reserve(rows);
        for (const json::value &v : parsed.as_object().at("students").as_array())
            records.append(Student::fromJson(v.as_object()));
        decode.push_back(d.nsecsElapsed() / 1e6);
    }
    for (int run = 0; run < runs; ++run) {
        AppTheme::light().apply();
        RollServer server(bytes);
        QTemporaryDir dir;
        ApiClient api({.baseUrl = server.baseUrl(), .cookieDir = {}});
        SettingsController settings(dir.path());
        AppScope scope(api, settings);
        RootFrame frame(settings);
        frame.setHome(new QWidget);
        frame.resize(480, 800);
        frame.show();
        auto *page = new StudentsListPage;
        nav::show(frame.home(), page);
        spinUntil([&] { return server.holding() && page->isVisible(); });
        QCoreApplication::processEvents();
        const size_t before = heapInUse();
        QElapsedTimer clock;
        FirstRows painted(page->view(), clock);
        clock.start();
        server.release();
        spinUntil([&] { return painted.at.has_value(); });
        first.push_back(painted.at.value_or(0));
        heap.push_back(double(heapInUse() - before) / (1024.0 * 1024.0));

        timeScroll(page->view(), frames);
        nav::pop(page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    const double bare = median(parse);
    const double records = median(decode);
    std::printf("\nstudents list, %d students (%.1f MB reply), %d runs (medians)\n", rows, bytes.size() / 1e6, runs);
    std::printf("bare JSON parse       %8.2f ms\n", bare);
    std::printf("parse and records     %8.2f ms   (%.2f times the bare parse)\n", records, records / bare);
    std::printf("reply to first frame  %8.2f ms   (%.2f times the bare parse, %.2f times parse and records)\n",
                median(first), median(first) / bare, median(first) / records);
    printFrames(frames);
    std::printf("heap growth           %8.2f MiB  (reply, records, model and view)\n", median(heap));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int runs = 5;
    int rows = 5000;
    bool keep = true;
    bool queryPointer = false;
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--direct") == 0)
            keep = false;
        else if (qstrcmp(argv[i], "--slow") == 0)
            listSlow = true;
        else if (qstrcmp(argv[i], "--pointer-query") == 0)
            queryPointer = true;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--runs") == 0)
            runs = std::max(1, atoi(argv[i + 1]));
        if (qstrcmp(argv[i], "--rows") == 0)
            rows = std::max(1, atoi(argv[i + 1]));
    }
    AppTheme::light().apply();

    std::vector<double> first, switches, heap, framesPerRun;
    std::vector<Frame> frames, bare;
    for (int run = 0; run < runs; ++run) {
        AppTheme::light().apply();
        timeBareScroll(rows, bare);
        const size_t before = heapInUse();
        QList<Member> records = members(rows);

        QElapsedTimer t;
        t.start();
        auto *view = new TimedRoll;
        view->queryPointer = queryPointer;
        auto *roll = new Roll<Member>(
            {[](const Member &m) { return m.id; }, [](const Member &m) { return personRow(m).accessibleText(); }});
        auto *painter = new RollPainter<Member>(
            *roll, PersonRow::height(true),
            [](QPainter &p, const RollCell &cell, const Member &m) { personRow(m).paint(p, cell); });
        painter->setKeepsRows(keep);
        view->setRoll(roll, painter);
        roll->setRecords(std::move(records));
        view->resize(480, 800);
        view->show();
        spinUntil([&] { return view->frames > 0; });
        first.push_back(t.nsecsElapsed() / 1e6);
        heap.push_back(double(heapInUse() - before) / (1024.0 * 1024.0));

        // A full scroll, one frame per 40 px, each painted at once.
        framesPerRun.push_back(timeScroll(view, frames));
        QScrollBar *bar = view->verticalScrollBar();

        // Back to the top, then light to dark with the list shown.
        bar->setValue(0);
        QCoreApplication::processEvents();
        const int painted = view->frames;
        t.restart();
        AppTheme::dark().apply();
        spinUntil([&] { return view->frames > painted; });
        switches.push_back(t.nsecsElapsed() / 1e6);

        delete view;
        QCoreApplication::processEvents();
    }

    std::printf("roll view, %d rows, %d runs (medians; %s%s)\n", rows, runs,
                keep ? "row images kept" : "every row painted anew",
                queryPointer ? "; the pointer asked for on each scroll step" : "");
    std::printf("first painted frame   %8.2f ms\n", median(first));
    std::printf("theme switch          %8.2f ms\n", median(switches));
    std::printf("heap for the rows     %8.2f MiB  (records, model and view)\n", median(heap));
    std::printf("frames a scroll       %8d   (%zu pooled)\n", int(median(framesPerRun)), frames.size());
    printFrames(frames);
    std::printf("the floor, frames over 8 ms without our code (the same count of frames)\n");
    printSpread("bare toolkit list", column(bare, [](const Frame &f) { return f.ms; }));
    const auto cpu = column(frames, [](const Frame &f) { return f.cpuMs; });
    printSpread("bare round trip",
                column(timeRoundTrips(frames.size(), median(cpu)), [](const Frame &f) { return f.ms; }));

    benchStudents(runs, rows);
    return 0;
}
