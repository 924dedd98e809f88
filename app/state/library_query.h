#pragma once
// One listing of the library (search, sort, exam filter) with its pages, for
// the library screen. Every new listing starts again at page 1; only the
// newest first page and the newest next page count, and a superseded one is
// aborted, so pages of two listings never mix. After a failed first page no
// next page is offered until a listing loads. Emits changed() after every
// change.

#include "core/latest_query.h"
#include "models/template.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace ilv {

class LibraryService;

class LibraryQuery : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultSearchDelayMs = 450;

    explicit LibraryQuery(LibraryService &service, int searchDelayMs = defaultSearchDelayMs, QObject *parent = nullptr);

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
    // A next page of the shown listing can be loaded.
    bool hasMore() const { return !failed_ && !loading_ && page_ < pages_; }
    // The count of the "load more" button.
    qint64 left() const { return total_ - qint64(items_.size()); }

    // The exam filters, then the first page.
    void start();
    void loadExams();
    // The first page of the current listing.
    void reload();
    // The next page, unless a page is loading or none is offered.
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
    void _begin(); // a new listing's first page is on its way
    [[nodiscard]] QCoro::Task<TemplatePage> _firstPage();
    void _firstPageEnded(Outcome<TemplatePage> r);

    LibraryService &service_;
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
    LatestQuery<QStringList> examList_{this};
    LatestQuery<TemplatePage> first_;
    LatestQuery<TemplatePage> more_{this};
};

} // namespace ilv
