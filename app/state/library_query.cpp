/*
 * Loads one library listing page by page and keeps the exam filters beside it. reload(),
 * setSort(), setExam() and a delayed search() all lead through _begin() to _firstPage(), and
 * _firstPageEnded() replaces the items. loadMore() appends to them. Three separate queries serve
 * the filters, the first page and the next page, so one kind of request does not displace another.
 */
#include "state/library_query.h"

#include "services/library_service.h"

namespace ilv {

LibraryQuery::LibraryQuery(LibraryService &service, int searchDelayMs, QObject *parent)
    : QObject(parent), service_(service), first_(this, searchDelayMs)
{
}

void LibraryQuery::start()
{
    // Neither call waits for the other, so a failed filter list does not hold up the listing.
    loadExams();
    reload();
}

void LibraryQuery::loadExams()
{
    examList_.start([s = &service_] { return s->exams(); },
                    [this](Outcome<QStringList> r) {
                        if (!r.ok())
                            return; // only "all exams" is offered
                        exams_ = std::move(r.value());
                        Q_EMIT changed();
                    });
}

void LibraryQuery::_begin()
{
    loading_ = true;
    failed_ = false;
    // A next page of the old listing no longer counts.
    more_.cancel();
    // Reset by hand, since the callback that would do it belongs to the cancelled page; left set,
    // it would make loadMore() return at once.
    loadingMore_ = false;
    Q_EMIT changed();
}

QCoro::Task<TemplatePage> LibraryQuery::_firstPage() { return service_.templates(exam_, 1, q_, sort_); }

void LibraryQuery::_firstPageEnded(Outcome<TemplatePage> r)
{
    loading_ = false;
    if (r.ok()) {
        TemplatePage &p = r.value();
        items_ = std::move(p.templates);
        page_ = p.page;
        pages_ = p.pages;
        total_ = p.total;
    } else {
        // The earlier items stay, hidden behind the failure; no page of theirs
        // is offered.
        failed_ = true;
        page_ = pages_ = 0;
    }
    Q_EMIT changed();
}

void LibraryQuery::reload()
{
    _begin();
    first_.start([this] { return _firstPage(); }, [this](Outcome<TemplatePage> r) { _firstPageEnded(std::move(r)); });
}

void LibraryQuery::loadMore()
{
    if (loadingMore_ || !hasMore())
        return; // while a first page loads, the page count is not yet this listing's
    loadingMore_ = true;
    Q_EMIT changed();
    // Copies the filters of the shown listing. With page_ 1 and pages_ 3 it asks for page 2; a
    // failure leaves page_ at 1, so the same page can be asked for again.
    more_.start([s = &service_, exam = exam_, next = page_ + 1, q = q_,
                 sort = sort_] { return s->templates(exam, next, q, sort); },
                [this](Outcome<TemplatePage> r) {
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
    first_.schedule(
        [this, text] {
            // Set only when the delay has run out. Until then q_ still names the listing on
            // screen, and loadMore() goes on with the old text.
            q_ = text;
            _begin();
            return _firstPage();
        },
        [this](Outcome<TemplatePage> r) { _firstPageEnded(std::move(r)); });
}

void LibraryQuery::setSort(QString sort)
{
    // No comparison with the current sort is made: choosing the same one again reloads the
    // listing.
    sort_ = sort.isEmpty() ? QStringLiteral("popular") : std::move(sort);
    reload();
}

void LibraryQuery::setExam(QString exam)
{
    exam_ = std::move(exam);
    reload();
}

} // namespace ilv
