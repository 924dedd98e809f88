#pragma once
// The academic-year tree behind the batches screen, and its four year
// actions. Emits changed() after every change.

#include "models/batch.h"
#include "state/busy_keys.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ilv {

class BatchService;

class BatchController : public QObject {
    Q_OBJECT
public:
    explicit BatchController(BatchService &service, QObject *parent = nullptr);

    // None until the first load ends; the empty tree after a failed first
    // load. A later load that fails keeps the tree it had.
    const std::optional<BatchTree> &tree() const { return tree_; }
    // Why the last load failed (the service's message, else the fixed
    // text); none once a load succeeds.
    const std::optional<QString> &loadError() const { return loadError_; }
    static QString unreachableText() { return QStringLiteral("Could not reach ilvaran."); }
    // A load the service answered with a failure, or with a reply that is
    // not a year tree.
    static QString loadFailedText() { return QStringLiteral("Could not load the years. Pull down to try again."); }
    // A year action with this key is running (each action clears only its
    // own mark when it ends).
    bool isBusy(const QString &key) const { return busy_.isBusy(key); }
    // The keys of the running actions, in the order they started.
    QStringList busyKeys() const { return busy_.ids(); }

    // Busy keys of the year actions.
    static QString addYearKey() { return QStringLiteral("year"); }
    static QString importKey(const QString &year) { return QStringLiteral("import:") + year; }
    static QString addGradeKey(const QString &year) { return QStringLiteral("grade:") + year; }
    static QString activateKey(const QString &year) { return QStringLiteral("active:") + year; }

    // Why the last year action of `scope` failed (the service's message, else
    // a fixed text); none once an action of it starts again. The scope of
    // adding a year is addYearKey(), that of the others the year's name.
    std::optional<QString> actionError(const QString &scope) const;
    // A year action the service did not store, for no answer of its own.
    static QString actionFailedText() { return QStringLiteral("That change didn\u2019t save."); }

    // None of these fails; a failure leaves the tree as it was (a failed
    // first load leaves the empty tree) and is kept as the action's error; a
    // refusal for a conflict reads the tree again, which the action found
    // out of date. Each action notifies when it starts and when it ends. Each is a step of the holder: when the holder
    // goes, its reads are hung up and a call still running ends without touching it (its awaiter hears Abandoned;
    // within(...).run tells nobody).
    [[nodiscard]] QCoro::Task<> load();
    [[nodiscard]] QCoro::Task<> addYear(QString name);
    [[nodiscard]] QCoro::Task<> importGrades(QString year);
    [[nodiscard]] QCoro::Task<> addGrade(QString year, QString grade);
    [[nodiscard]] QCoro::Task<> activate(QString year);

Q_SIGNALS:
    void changed();

private:
    using TreeCall = std::function<QCoro::Task<BatchTree>(BatchService &)>;
    [[nodiscard]] QCoro::Task<> _run(QString key, QString scope, TreeCall call);

    BatchService &service_;
    std::optional<BatchTree> tree_;
    std::optional<QString> loadError_;
    QHash<QString, QString> actionErrors_;
    BusyKeys busy_;
};

} // namespace ilv
