#include "services/library_service.h"

#include "core/async.h"

namespace ilv {

QCoro::Task<TemplatePage> LibraryService::templates(QString exam, qint64 page, QString q, QString sort)
{
    Query query{{QStringLiteral("sort"), sort},
                {QStringLiteral("page"), QString::number(page)},
                {QStringLiteral("limit"), QString::number(pageSize)}};
    const QString search = q.trimmed();
    if (!search.isEmpty())
        query.push_back({QStringLiteral("q"), search});
    if (!exam.isEmpty())
        query.push_back({QStringLiteral("exam"), exam});
    const json::value body = co_await api_.get(QStringLiteral("/templates"), std::move(query));
    co_return TemplatePage::fromJson(dec::asObject(body));
}

QCoro::Task<QStringList> LibraryService::exams()
{
    const json::value body = co_await api_.get(QStringLiteral("/templates/filters"));
    co_return dec::texts(dec::asObject(body), "exams");
}

// --- one listing ---------------------------------------------------------------

LibraryQuery::LibraryQuery(LibraryService &service, int searchDelayMs, QObject *parent)
    : QObject(parent), service_(service)
{
    debounce_.setSingleShot(true);
    debounce_.setInterval(searchDelayMs);
    connect(&debounce_, &QTimer::timeout, this, [this] {
        q_ = pendingQ_;
        reload();
    });
}

void LibraryQuery::start()
{
    loadExams();
    reload();
}

void LibraryQuery::loadExams()
{
    run(this, service_.exams(), [this](Outcome<QStringList> r) {
        if (!r.ok())
            return; // only "all exams" is offered
        exams_ = std::move(r.value());
        Q_EMIT changed();
    });
}

void LibraryQuery::reload()
{
    const quint64 listing = ++listing_;
    loading_ = true;
    failed_ = false;
    loadingMore_ = false; // a next page of the old listing no longer counts
    Q_EMIT changed();
    run(this, service_.templates(exam_, 1, q_, sort_), [this, listing](Outcome<TemplatePage> r) {
        if (listing != listing_)
            return;
        loading_ = false;
        if (r.ok()) {
            TemplatePage &p = r.value();
            items_ = std::move(p.templates);
            page_ = p.page;
            pages_ = p.pages;
            total_ = p.total;
        } else {
            failed_ = true; // the earlier items stay, hidden behind the failure
        }
        Q_EMIT changed();
    });
}

void LibraryQuery::loadMore()
{
    if (loading_ || loadingMore_ || page_ >= pages_)
        return; // while a first page loads, the page count is not yet this listing's
    const quint64 listing = listing_;
    loadingMore_ = true;
    Q_EMIT changed();
    run(this, service_.templates(exam_, page_ + 1, q_, sort_), [this, listing](Outcome<TemplatePage> r) {
        if (listing != listing_)
            return;
        loadingMore_ = false;
        if (r.ok()) {
            TemplatePage &p = r.value();
            items_.append(std::move(p.templates));
            page_ = p.page;
            pages_ = p.pages;
        }
        Q_EMIT changed();
    });
}

void LibraryQuery::search(QString text)
{
    pendingQ_ = std::move(text);
    debounce_.start();
}

void LibraryQuery::setSort(QString sort)
{
    sort_ = sort.isEmpty() ? QStringLiteral("popular") : std::move(sort);
    reload();
}

void LibraryQuery::setExam(QString exam)
{
    exam_ = std::move(exam);
    reload();
}

} // namespace ilv
