// The screens built as trees of cards, at their largest, against the
// stand-in (ilvaran_standin from the same folder, its own process on a free
// loopback port), in a window of their own (run it under Xvfb):
//
//     xvfb-run -a build/bench/bin/bench_trees [--runs N]
//
// With the accessibility bus on, as a screen reader's user has it (a session
// bus with at-spi2-core's bus launcher, and Qt told to join it):
//
//     dbus-run-session -- sh -c '/usr/libexec/at-spi-bus-launcher --launch-immediately &
//         QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 xvfb-run -a build/bench/bin/bench_trees'
//
// The syllabus tree sent first holds a chapter of 2,000 topics, a regulation
// of 200 chapters of 10 topics, and 40 grades of 12 subjects of 4
// regulations; the exam plan gets 600 exams in one grade. Each step is timed
// as the longest time the main thread did not come back to the event loop
// (the longest block), from the click or key through the quiet moment after
// it; the save an edit schedules is timed apart, in the second after it.
// Opening a screen is also timed to its first painted frame with data.
// Prints medians over the runs.

#include "bench_support.h"
#include "core/api_client.h"
#include "core/json.h"
#include "core/memory.h"
#include "theme/app_theme.h"
#include "ui/institute/examcell/exam_cell_page.h"
#include "ui/institute/syllabus/regulation_page.h"
#include "ui/institute/syllabus/syllabus_page.h"
#include "state/syllabus_controller.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/text_functions.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace ilv;

namespace {

using bench::BlockWatch;
using bench::FirstFrame;
using bench::median;
using bench::quiet;
using bench::Raw;

void waitUntil(const std::function<bool()> &cond, int limitMs = 60000) { bench::waitFor(cond, limitMs); }

QAbstractButton *button(QWidget *root, const QString &text)
{
    QAbstractButton *found = bench::shownButton(root, text, 10000);
    if (!found)
        std::fprintf(stderr, "bench_trees: no button %s\n", qPrintable(text));
    return found;
}

// Enter in a field, as the keyboard sends it.
void pressReturn(QWidget *w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// Clicks the button, when there is one.
void press(QWidget *root, const QString &text)
{
    if (QAbstractButton *b = button(root, text))
        b->click();
}

QLineEdit *field(QWidget *root, const QString &hint)
{
    QLineEdit *found = nullptr;
    waitUntil([&] {
        for (Input *e : root->findChildren<Input *>())
            if (e->isVisible() && e->hint() == hint)
                return (found = e) != nullptr;
        return false;
    });
    return found;
}

// The tree sent before the runs: "Large" holds the large regulations, then
// the editor's 40 grades.
QByteArray largeTree() { return R"({"grades":)" + bench::largeSyllabusGrades() + "}"; }

struct Figures {
    std::map<std::string, std::vector<double>> values;
    std::vector<std::string> order;
    void add(const std::string &name, double v)
    {
        if (!values.count(name))
            order.push_back(name);
        values[name].push_back(v);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    memory::setUpAllocator();
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--runs") == 0)
            runs = std::max(1, atoi(argv[i + 1]));

    bench::Standin standin("bench_trees");
    if (!standin.started())
        return 1;
    const QString base = standin.baseUrl();
    const QByteArray login = R"({"identifier":"oakvantry","password":"demo1234"})";

    AppTheme::light().apply();
    bench::ScreenHost host(base, QSize(480, 800));
    {
        auto signIn = host.api.post(QStringLiteral("/auth/login"), dec::parse(login));
        (void)QCoro::waitFor(signIn);
    }
    Raw raw(base);
    raw.send("POST", QStringLiteral("/auth/login"), login);
    raw.send("PUT", QStringLiteral("/syllabus?scope=curriculum"), largeTree());
    // 600 exams in the first grade of the plan's first year.
    const json::value plan = dec::parse(raw.send("GET", QStringLiteral("/exams/plan")));
    QString examYear, examGrade;
    if (const json::object *o = plan.if_object())
        if (const json::value *years = o->if_contains("years"); years && years->is_array())
            for (const json::value &y : years->as_array()) {
                const json::object &yo = y.as_object();
                const json::value *grades = yo.if_contains("grades");
                if (!grades || !grades->is_array() || grades->as_array().empty())
                    continue;
                examYear = QString::fromStdString(std::string(yo.at("year").as_string()));
                examGrade = QString::fromStdString(std::string(grades->as_array().at(0).at("grade").as_string()));
                break;
            }
    for (int i = 0; i < 600 && !examYear.isEmpty(); ++i)
        raw.send("POST", QStringLiteral("/exams/exams"),
                 QStringLiteral(R"({"year":"%1","grade":"%2","name":"Bench exam %3"})")
                     .arg(examYear, examGrade)
                     .arg(i)
                     .toUtf8());

    waitUntil([&] { return host.frame.isVisible(); });
    QCoreApplication::processEvents();

    BlockWatch watch;
    Figures f;
    // An action's block through the quiet moment after it, and the save it
    // schedules in the second after that.
    const auto edit = [&](const std::string &name, const std::function<void()> &act, bool saves) {
        watch.start();
        act();
        quiet(400);
        f.add(name, watch.stop());
        if (saves) {
            watch.start();
            quiet(1000);
            f.add(name + " (its save)", watch.stop());
        }
    };
    // A screen pushed or a card opened: to its first frame with data, and
    // the longest block through the quiet moment after it.
    const auto open = [&](const std::string &name, QWidget *in, const std::function<void()> &act,
                          const std::function<bool()> &ready) {
        QElapsedTimer clock;
        clock.start();
        FirstFrame frame(in, ready, clock);
        watch.start();
        act();
        waitUntil([&] { return frame.at.has_value(); });
        if (!frame.at)
            std::fprintf(stderr, "bench_trees: no frame for %s\n", name.c_str());
        quiet(400);
        f.add(name + " to frame", frame.at.value_or(-1));
        f.add(name, watch.stop());
    };

    Figures all;
    const auto shownRegulation = [&]() -> RegulationPage * {
        for (RegulationPage *p : host.frame.findChildren<RegulationPage *>())
            if (p->isVisible())
                return p;
        return nullptr;
    };
    for (int run = -1; run < runs; ++run) {
        f = Figures();
        // The syllabus editor: 41 grade cards, one opened.
        SyllabusPage *page = nullptr;
        open(
            "editor: open", &host.frame,
            [&] {
                page = new SyllabusPage;
                nav::show(host.frame.home(), page);
            },
            [&] { return page && page->controller().loaded(); });
        open(
            "editor: open a grade of 12 subjects", page, [&] { press(page, QStringLiteral("Grade 40")); },
            [&] { return true; });
        open(
            "editor: open a subject of 4 regulations", page, [&] { press(page, QStringLiteral("Subject 12")); },
            [&] { return true; });
        edit(
            "editor: add a grade",
            [&] {
                QLineEdit *e = field(page, QStringLiteral("Grade name (e.g. Grade 1)"));
                e->setText(QStringLiteral("Grade %1").arg(100 + run));
                pressReturn(e);
            },
            true);
        press(page, QStringLiteral("Large"));
        press(page, QStringLiteral("Physics"));
        quiet(200);

        // A regulation of 200 chapters of 10 topics. The regulation screen
        // is pushed beside the editor, so its frames are the frame's.
        RegulationPage *reg = nullptr;
        open(
            "200 chapters: open", &host.frame, [&] { press(page, QStringLiteral("Many chapters")); },
            [&] {
                reg = shownRegulation();
                return reg && reg->findChild<QWidget *>(QStringLiteral("ChapterCard"));
            });
        if (reg) {
            edit(
                "200 chapters: add a chapter",
                [&] {
                    QLineEdit *e = field(reg, QStringLiteral("Chapter name"));
                    e->setText(QStringLiteral("Added chapter %1").arg(run));
                    pressReturn(e);
                },
                true);
            edit(
                "200 chapters: add a topic",
                [&] {
                    QLineEdit *name = field(reg, QStringLiteral("Topic"));
                    QLineEdit *hours = field(reg, QStringLiteral("hrs"));
                    name->setText(QStringLiteral("Added %1").arg(run));
                    hours->setText(QStringLiteral("1"));
                    pressReturn(hours);
                },
                true);
            edit(
                "200 chapters: scroll to the end",
                [&] {
                    for (QScrollArea *a : reg->findChildren<QScrollArea *>())
                        if (a->isVisible() && a->widget() && a->widget()->findChild<QWidget *>("ChapterCard"))
                            a->verticalScrollBar()->setValue(a->verticalScrollBar()->maximum());
                },
                false);
            nav::pop(reg);
            waitUntil([&] { return !shownRegulation(); }, 10000);
            quiet(300);
        }
        // Back on the editor: its card of the large subject shows again once
        // the page is on top; a card remade meanwhile may need opening.
        waitUntil([&] { return page->isVisible(); }, 10000);
        if (!bench::shownButton(page, QStringLiteral("Long chapter"), 3000)) {
            // Not found on the way back: noted, and the editor opened again
            // so the run goes on.
            std::fprintf(stderr, "bench_trees: back on the editor (%s), no \"Long chapter\"\n",
                         page->isVisible() ? "shown" : "hidden");
            nav::pop(page);
            waitUntil([&] { return !host.frame.findChild<SyllabusPage *>(); }, 10000);
            page = new SyllabusPage;
            nav::show(host.frame.home(), page);
            waitUntil([&] { return page->controller().loaded(); });
            press(page, QStringLiteral("Large"));
            press(page, QStringLiteral("Physics"));
        }
        // A chapter of 2,000 topics.
        reg = nullptr;
        open(
            "chapter of 2,000: open", &host.frame, [&] { press(page, QStringLiteral("Long chapter")); },
            [&] {
                reg = shownRegulation();
                return reg && reg->findChild<QWidget *>(QStringLiteral("TopicRow"));
            });
        if (reg) {
            edit(
                "chapter of 2,000: add a topic",
                [&] {
                    QLineEdit *name = field(reg, QStringLiteral("Topic"));
                    QLineEdit *hours = field(reg, QStringLiteral("hrs"));
                    name->setText(QStringLiteral("Added %1").arg(run));
                    hours->setText(QStringLiteral("3"));
                    pressReturn(hours);
                },
                true);
            edit(
                "chapter of 2,000: delete a topic",
                [&] { press(reg, QStringLiteral("Delete topic Topic %1").arg(run + 1)); }, true);
            edit(
                "chapter of 2,000: close the card", [&] { press(reg, QStringLiteral("Mechanics")); }, false);
            edit(
                "chapter of 2,000: open the card", [&] { press(reg, QStringLiteral("Mechanics")); }, false);
            nav::pop(reg);
            waitUntil([&] { return !shownRegulation(); }, 10000);
            quiet(300);
        }

        edit(
            "editor: close", [&] { nav::pop(page); }, false);
        quiet(1000);

        // The exam plan: one grade of 600 exams.
        if (!examYear.isEmpty()) {
            Page *cell = nullptr;
            open(
                "exam plan: open", &host.frame,
                [&] {
                    cell = new ExamCellPage;
                    nav::show(host.frame.home(), cell);
                },
                [&] { return cell && cell->findChild<QWidget *>(QStringLiteral("ExamYearCard")); });
            open(
                "exam plan: open the year", cell, [&] { press(cell, examYear); }, [&] { return true; });
            open(
                "exam plan: open a grade of 600", cell, [&] { press(cell, gradeTitle(examGrade)); },
                [&] { return true; });
            edit(
                "exam plan: add an exam",
                [&] {
                    QLineEdit *e = field(cell, QStringLiteral("Exam name (e.g. Unit Test 1)"));
                    e->setText(QStringLiteral("Added exam %1").arg(run));
                    pressReturn(e);
                },
                false);
            edit(
                "exam plan: close", [&] { nav::pop(cell); }, false);
            quiet(500);
        }
        // The first round is not counted (fonts, caches). Each round's
        // figures go out as it ends, so a run cut short still tells them.
        if (run >= 0)
            for (const std::string &n : f.order)
                for (double v : f.values[n]) {
                    all.add(n, v);
                    std::printf("round %d: %-48s %8.1f ms\n", run + 1, n.c_str(), v);
                }
        std::fflush(stdout);
    }

    std::printf("trees of cards at their largest, %d runs (medians), 480 by 800, accessibility %s, load %s\n", runs,
                QAccessible::isActive() ? "on" : "off", qPrintable(bench::load()));
    for (const std::string &n : all.order)
        std::printf("%-48s %8.1f ms\n", n.c_str(), median(all.values[n]));
    return 0;
}
