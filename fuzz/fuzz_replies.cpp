// libFuzzer target: arbitrary bytes through the reply path of ApiClient
// (parse, then the status rule) into every record decoder of the client, and
// the decoded values through the texts and states screens compute from them
// (days, months, ages, amounts, a fee term's state, the log's day groups).
//
// Input: an optional first line with the status in decimal ("200\n"), then
// the body. Without a readable status line the whole input is a 200 body.

#include "core/api_client.h"
#include "core/clock.h"
#include "core/json.h"
#include "models/batch_text.h"
#include "models/exam_plan.h"
#include "models/fees.h"
#include "models/syllabus.h"
#include "ui/institute/admin/log_texts.h"
#include "ui/widgets/text_functions.h"

#include "decoders.inc"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace {

using namespace ilv;

template <typename T> struct Unsupported : std::false_type {
};

// One moment for the whole run, so an input behaves the same every time.
const QDateTime &now()
{
    static const QDateTime moment(QDate(2025, 6, 15), QTime(10, 30));
    return moment;
}

// The texts a screen makes of a date or month the service sent.
void dayTexts(const QString &s)
{
    (void)prettyDate(s);
    (void)prettyDay(s);
    (void)shortDay(s);
    (void)prettyMonth(s);
    (void)dayStart(s);
    (void)gradeTitle(s);
    (void)initialsOf(s);
    (void)actorInitials(s);
}

// The texts a screen makes of an amount or count.
void numberTexts(qint64 n)
{
    (void)money(n);
    (void)grouped(n);
    (void)plural(n, QStringLiteral("student"));
}

// The texts a screen makes of a point in time.
void timeTexts(const std::optional<QDateTime> &t)
{
    (void)since(t, now());
    (void)logAgo(t, now());
    (void)logDayLabel(t, now());
    (void)logClock(t);
}

// Derived values of a record, where it has them: they run on decoded data too.
template <typename R> void touch(const R &r)
{
    if constexpr (requires { r.subtitle(); })
        (void)r.subtitle();
    if constexpr (requires { r.place(); })
        (void)r.place();
    if constexpr (requires { r.fullAddress(); })
        (void)r.fullAddress();
    if constexpr (requires { r.contactHiddenButSet(); })
        (void)r.contactHiddenButSet();
    if constexpr (requires { r.period(); })
        (void)r.period();
    if constexpr (requires { r.meta(); })
        (void)r.meta();
    if constexpr (requires { r.displayName(); })
        (void)r.displayName();
    if constexpr (requires { r.hasMore(); })
        (void)r.hasMore();
    if constexpr (requires { r.isPending(); })
        (void)r.isPending();
    if constexpr (requires { r.paid(); })
        (void)r.paid();
    if constexpr (requires { r.isStaff(); })
        (void)r.isStaff();
    // Derived sums and counts.
    if constexpr (requires { r.hours(); })
        (void)r.hours();
    if constexpr (requires { r.totalHours(); })
        (void)r.totalHours();
    if constexpr (requires { r.topicCount(); })
        (void)r.topicCount();
    if constexpr (requires { r.chapterCount(); })
        (void)r.chapterCount();
    if constexpr (requires { r.examCount(); })
        (void)r.examCount();
    if constexpr (requires { r.total(); })
        (void)r.total();
    if constexpr (requires { r.max(); })
        (void)r.max();
    if constexpr (requires { r.pct(); })
        (void)r.pct();
    if constexpr (requires { r.batches(); })
        (void)r.batches();
    if constexpr (requires { r.totalBatches(); })
        (void)r.totalBatches();
    if constexpr (requires { r.currentBatches(); })
        (void)r.currentBatches();
    if constexpr (std::is_same_v<R, Exam>)
        (void)prettyDate(r.date);
    if constexpr (std::is_same_v<R, LogEntry>) {
        (void)toneOf(r.action);
        timeTexts(r.at);
        (void)actorInitials(r.actor.name);
        (void)actorLine(r.actor);
        for (const auto &kv : r.details) {
            (void)prettyLogKey(dec::fromUtf8(kv.key()));
            (void)detailText(kv.value());
        }
    }
    if constexpr (std::is_same_v<R, LogsData>) {
        timeTexts(r.latest);
        for (const LogClass &c : logClasses) {
            const QList<LogEntry> rows = r.rowsFor(c.key.toString());
            for (const LogEntry &e : rows)
                touch(e);
            for (const LogDay &d : groupByDay(rows))
                (void)d.entries.size();
        }
    }
    // Fees: a term's state from its dates, and the amounts as shown.
    if constexpr (std::is_same_v<R, FeeTerm>) {
        (void)r.started();
        (void)r.status();
        numberTexts(r.amount);
        dayTexts(r.startDate);
        dayTexts(r.dueDate);
    }
    if constexpr (std::is_same_v<R, FeeRow>) {
        (void)r.concession();
        for (const FeeTerm &t : r.terms) {
            touch(t);
            (void)r.paymentFor(t.name);
        }
        for (const Payment &p : r.payments)
            dayTexts(p.date);
        for (qint64 n : {r.discount, r.net, r.paid, r.balance, r.nextDue})
            numberTexts(n);
        dayTexts(r.nextDueDate);
    }
    if constexpr (std::is_same_v<R, FeeSummary>) {
        for (qint64 n : {r.students, r.net, r.collected, r.balance, r.overdueAmount, r.paid, r.pending, r.overdue})
            numberTexts(n);
    }
}

template <typename T> void decodeWith(const json::value &v)
{
    // A DecodeError is the expected refusal; any other exception escapes and
    // counts as a fault.
    if constexpr (requires(const json::object &o) { T::fromJson(o); }) {
        if (!v.is_object())
            return;
        try {
            touch(T::fromJson(v.get_object()));
        } catch (const DecodeError &) {
        }
    } else if constexpr (requires(const json::value &x) { T::fromJson(x); }) {
        try {
            touch(T::fromJson(v));
        } catch (const DecodeError &) {
        }
    } else {
        static_assert(Unsupported<T>::value, "a fromJson of a shape the fuzzer does not know");
    }
}

void decodeAll(const json::value &v)
{
#define ILV_DECODE(T) decodeWith<T>(v);
    ILV_DECODERS(ILV_DECODE)
#undef ILV_DECODE
}

// The syllabus tree as the service reads a reply's "grades": the whole tree,
// its sums at every level, and the tree written back as a save sends it.
void syllabusTree(const json::value *grades)
{
    try {
        const SyllabusTree tree = syllabusFromJson(grades);
        for (const Grade &g : tree)
            for (const Subject &s : g.subjects)
                for (const Regulation &r : s.regulations) {
                    touch(r);
                    for (const Chapter &c : r.chapters)
                        touch(c);
                }
        (void)json::serialize(syllabusToJson(tree));
    } catch (const DecodeError &) {
    }
}

// The exam plan as its service reads a reply, with the dates it shows.
void examPlan(const json::value &v)
{
    try {
        for (const ExamYear &y : parseExamPlan(v)) {
            touch(y);
            for (const ExamGrade &g : y.grades)
                for (const Exam &e : g.exams)
                    touch(e);
        }
    } catch (const DecodeError &) {
    }
}

// The paths that read a whole reply rather than one record.
void decodeReply(const json::value &v)
{
    syllabusTree(&v);
    if (v.is_object())
        syllabusTree(dec::field(v.get_object(), "grades"));
    examPlan(v);
}

// A value met anywhere: as text through the date texts, as a number (or
// numeric text) through the amount texts.
void scalarTexts(const json::value &v)
{
    if (v.is_string())
        dayTexts(dec::fromUtf8(v.get_string()));
    if (v.is_number() || v.is_string())
        numberTexts(dec::integer(&v));
}

// The value and the values one level inside it, so nested records also meet
// every decoder directly.
void feed(const json::value &v)
{
    decodeAll(v);
    decodeReply(v);
    scalarTexts(v);
    if (v.is_array()) {
        for (const json::value &e : v.get_array()) {
            decodeAll(e);
            scalarTexts(e);
        }
    } else if (v.is_object()) {
        for (const auto &kv : v.get_object()) {
            if (kv.value().is_object() || kv.value().is_array())
                decodeAll(kv.value());
            else
                scalarTexts(kv.value());
        }
    }
}

int statusLine(const uint8_t *data, size_t size, size_t &bodyAt)
{
    int status = 0;
    size_t i = 0;
    while (i < size && i < 4 && data[i] >= '0' && data[i] <= '9')
        status = status * 10 + (data[i++] - '0');
    if (i > 0 && i < size && data[i] == '\n') {
        bodyAt = i + 1;
        return status;
    }
    bodyAt = 0;
    return 200;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    size_t bodyAt = 0;
    const int status = statusLine(data, size, bodyAt);
    const QByteArray body(reinterpret_cast<const char *>(data + bodyAt), qsizetype(size - bodyAt));

    json::value v;
    try {
        v = dec::parse(body);
    } catch (const DecodeError &) {
        return 0;
    }
    try {
        v = ApiClient::_unwrap(status, std::move(v));
    } catch (const ApiException &e) {
        (void)e.message().size();
        (void)e.what();
        return 0;
    }
    feed(v);
    return 0;
}
