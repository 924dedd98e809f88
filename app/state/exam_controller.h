#pragma once
// The exam plan while the exam cell is open: the plan last received, the last
// failure and the keys of the running changes. Every change answers with the
// whole plan, which replaces the held one unless a plan from a call started
// later is already held; when an answer is dropped that way, the plan is
// loaded again once the last running change has ended, so a write that
// committed last is never hidden. A failed load leaves the empty plan but
// does not outrank changes started before it. Only the latest load counts
// (an older one is aborted). A change whose answer was lost says so and
// loads the plan again; once that plan shows it, a note replaces the error,
// and a retry refused as done already (a removal's 404, an add's 409) counts
// as done. Emits changed() after every change.

#include "core/latest_query.h"
#include "core/unsure_writes.h"
#include "models/exam_plan.h"
#include "state/busy_keys.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ilv {

class ExamService;
class OutcomeBase;

class ExamController : public QObject {
    Q_OBJECT
public:
    explicit ExamController(ExamService &service, QObject *parent = nullptr);

    static QString loadErrorText() { return QStringLiteral("Could not load the exam plan."); }
    static QString changeErrorText() { return QStringLiteral("That change didn\u2019t save."); }

    // Busy keys of the changes.
    static QString addExamKey(const QString &year, const QString &grade)
    {
        return QStringLiteral("add:") + year + QLatin1Char(':') + grade;
    }
    static QString examKey(const QString &examId) { return QStringLiteral("exam:") + examId; }
    static QString dateKey(const QString &examId) { return QStringLiteral("date:") + examId; }
    static QString chapterKey(const QString &examId, const QString &regulation, const QString &chapter)
    {
        return QStringLiteral("ch:") + examId + QLatin1Char(':') + regulation + QLatin1Char(':') + chapter;
    }

    // None until the first load ends; the empty list after a failed load.
    const std::optional<QList<ExamYear>> &years() const { return years_; }
    const std::optional<QString> &error() const { return error_; }
    // Said in the error's place once a load shows that a change whose answer
    // was lost went through; none from the start of the next change.
    const std::optional<QString> &notice() const { return notice_; }
    // A change with this key is running. Each change clears only its own
    // mark when it ends, so another change still running keeps its mark.
    bool isBusy(const QString &key) const { return busy_.isBusy(key); }
    // The keys of the running changes, in the order they started (a key
    // appears once per running change).
    QStringList busyKeys() const { return busy_.ids(); }

    // None of these fails; the outcome shows in the fields.
    [[nodiscard]] QCoro::Task<> load();
    [[nodiscard]] QCoro::Task<> addExam(QString year, QString grade, QString name);
    [[nodiscard]] QCoro::Task<> removeExam(QString year, QString grade, QString examId);
    [[nodiscard]] QCoro::Task<> setDate(QString year, QString grade, QString examId, QString date);
    [[nodiscard]] QCoro::Task<> addChapter(QString year, QString grade, QString examId, QString subject,
                                           QString regulation, QString chapter);
    [[nodiscard]] QCoro::Task<> removeChapter(QString year, QString grade, QString examId, QString subject,
                                              QString regulation, QString chapter);

    // The exam of the held plan, exact names and id, or none.
    std::optional<Exam> findExam(const QString &year, const QString &grade, const QString &examId) const;

    // Ends the notifications; calls still running complete quietly, but
    // for addFailed and settled.
    void dispose() { disposed_ = true; }
    // No change is running.
    bool idle() const { return busy_.isEmpty(); }

Q_SIGNALS:
    void changed();
    // An exam was not added (also once disposed); `uncertain`: no answer
    // came, so it may have been.
    void addFailed(const QString &year, const QString &grade, const QString &name, bool uncertain);
    // Once disposed: the last change running has ended.
    void settled();

private:
    using PlanCall = std::function<QCoro::Task<QList<ExamYear>>(ExamService &)>;
    using Failed = std::function<void(const OutcomeBase &)>;
    // `shows`: whether a plan shows the change made (none: no way to tell);
    // `failed` hears the call's failure, also once disposed.
    [[nodiscard]] QCoro::Task<> _run(QString key, UnsureWrites::Kind kind, PlanCall call,
                                     std::function<bool(const ExamController &)> shows = {}, Failed failed = {});
    // Holds the plan unless one from a later call is held already (false).
    bool _offer(const Newest::Place &place, QList<ExamYear> plan);
    void _notify();

    ExamService &service_;
    std::optional<QList<ExamYear>> years_;
    std::optional<QString> error_;
    std::optional<QString> notice_;
    BusyKeys busy_;
    // Changes whose answer was lost, and what the next load checks for them.
    UnsureWrites unsure_;
    QList<std::function<bool(const ExamController &)>> checks_;
    Newest order_;       // of the loads and changes: whose plan is held
    bool stale_ = false; // an answer was dropped as older: reload when the changes end
    bool disposed_ = false;
    LatestQuery<QList<ExamYear>> loads_{this};
};

} // namespace ilv
