#pragma once
// The library of question-bank templates: pages of a listing and the exam
// names it can be filtered by. LibraryQuery holds one screen's listing.

#include "core/api_client.h"
#include "models/template.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace ilv {

class LibraryService {
public:
    static constexpr int pageSize = 12;

    explicit LibraryService(ApiClient &api) : api_(api) {}

    // `page` counts from 1. `q` is sent trimmed and only when not empty;
    // `exam` only when not empty.
    [[nodiscard]] QCoro::Task<TemplatePage> templates(QString exam, qint64 page, QString q, QString sort);
    [[nodiscard]] QCoro::Task<QStringList> exams();

private:
    ApiClient &api_;
};

// One listing of the library (search, sort, exam filter) with its pages.
// Every new listing starts again at page 1, and answers that belong to a
// listing no longer current, first pages and further pages alike, are
// dropped: pages of two listings never mix. Emits changed() after every change.
class LibraryQuery : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultSearchDelayMs = 450;

    explicit LibraryQuery(LibraryService &service, int searchDelayMs = defaultSearchDelayMs,
                          QObject *parent = nullptr);

    const QList<Template> &items() const { return items_; }
    const QStringList &exams() const { return exams_; }
    const QString &q() const { return q_; }
    const QString &exam() const { return exam_; } // empty: all exams
    const QString &sort() const { return sort_; }
    qint64 page() const { return page_; }
    qint64 pages() const { return pages_; }
    qint64 total() const { return total_; } // as reported with the first page
    bool loading() const { return loading_; }
    bool loadingMore() const { return loadingMore_; }
    bool failed() const { return failed_; }
    bool hasMore() const { return page_ < pages_; }
    // The count of the "load more" button.
    qint64 left() const { return total_ - qint64(items_.size()); }

    // The exam filters, then the first page.
    void start();
    void loadExams();
    // The first page of the current listing.
    void reload();
    // The next page, unless a page is loading or none is left.
    void loadMore();
    // The search text; the listing follows after the search delay, counted
    // from the last call.
    void search(QString text);
    // An empty sort means "popular".
    void setSort(QString sort);
    // An empty exam means all exams.
    void setExam(QString exam);

Q_SIGNALS:
    void changed();

private:
    LibraryService &service_;
    QTimer debounce_;
    QString pendingQ_;
    QList<Template> items_;
    QStringList exams_;
    QString q_;
    QString exam_;
    QString sort_ = QStringLiteral("popular");
    qint64 page_ = 1;
    qint64 pages_ = 1;
    qint64 total_ = 0;
    bool loading_ = true;
    bool loadingMore_ = false;
    bool failed_ = false;
    quint64 listing_ = 0; // the current listing's number
};

} // namespace ilv
