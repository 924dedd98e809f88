/*
 * Queries the template library: one page of the listing, or the exam names for its filter.
 */
#include "services/library_service.h"

#include "core/json.h"

namespace ilv {

QCoro::Task<TemplatePage> LibraryService::templates(QString exam, qint64 page, QString q, QString sort)
{
    // Sort, page and limit are always sent; with a page size of 12, page 2 asks for the second
    // dozen.
    Query query{{QStringLiteral("sort"), sort},
                {QStringLiteral("page"), QString::number(page)},
                {QStringLiteral("limit"), QString::number(pageSize)}};
    const QString search = q.trimmed();
    // Checked after trimming, so a search of spaces only lists everything.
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

} // namespace ilv
