/*
 * Holds one scope's syllabus tree between loads and delayed saves of the whole tree. An edit
 * changes the tree in place and calls _persist(), which restarts a single-shot timer; its timeout,
 * a flush or a leave ends in _sendNow(), and the result comes back through _saveEnded(). load()
 * and switchScope() raise the counter tree_, which _sendNow() captures, so that a late result can
 * be matched with the tree it was sent for. Listeners hear of changes through _notify(), which
 * goes silent after dispose().
 */
#include "state/syllabus_controller.h"

#include "services/syllabus_service.h"

#include <QList>
#include <QPointer>

namespace ilv {

namespace {
// The busy mark of a save sent.
const QString kSave = QStringLiteral("save");
} // namespace

SyllabusController::SyllabusController(SyllabusService &service, int saveDelayMs, QObject *parent)
    : QObject(parent), service_(service)
{
    timer_.setSingleShot(true);
    timer_.setInterval(saveDelayMs);
    connect(&timer_, &QTimer::timeout, this, &SyllabusController::_sendNow);
    // Quitting or signing out: the delayed save goes now, and an unsaved
    // tree once more.
    connect(&service_.drain(), &Drain::leaveRequested, this, &SyllabusController::leave);
    connect(&service_.drain(), &Drain::flushRequested, this, &SyllabusController::_flush);
}

SyllabusController::~SyllabusController() { dispose(); }

std::optional<QString> SyllabusController::error() const
{
    if (loadFailed_)
        return loadErrorText();
    if (saveFailed_)
        return saveErrorText();
    return std::nullopt;
}

void SyllabusController::_notify()
{
    if (!disposed_)
        Q_EMIT changed();
}

QCoro::Task<> SyllabusController::load()
{
    // Copied because switchScope() may change scope_ while this coroutine is suspended; the
    // comparison after the await then drops the result.
    const SyllabusScope scope = scope_;
    std::optional<Outcome<SyllabusTree>> r = co_await loads_.next([s = &service_, scope] { return s->load(scope); });
    if (!r || disposed_ || scope != scope_)
        co_return; // a later load, or a switch of scope, decides
    // Every failure reads the same.
    treeValid_ = r->ok();
    grades_ = r->ok() ? std::move(r->value()) : SyllabusTree{};
    loadFailed_ = !r->ok();
    if (r->ok())
        saveFailed_ = false;
    // Raised on failure too: the old tree has given way to an empty one, so a save sent for it
    // must no longer touch saveFailed_.
    ++tree_;
    loaded_ = true;
    Q_EMIT treeReplaced();
    _notify();
}

QCoro::Task<> SyllabusController::switchScope(SyllabusScope scope)
{
    if (scope == scope_ && loaded_)
        co_return;
    // Must come before scope_ changes: _sendNow() reads scope_ and grades_, so a later flush would
    // store the old tree under the new scope.
    _flush();
    scope_ = scope;
    ++tree_;
    // Makes editable() false at once, as grades_ still holds the old scope's records until load()
    // ends.
    loaded_ = false;
    treeValid_ = false;
    loadFailed_ = false;
    saveFailed_ = false;
    _notify();
    co_await load();
}

void SyllabusController::_persist()
{
    // Starting a running timer begins the delay anew: with 600 ms, edits at 0, 200 and 500 ms go
    // out as one save at 1100 ms.
    timer_.start();
    _notify();
}

void SyllabusController::_flush()
{
    if (timer_.isActive())
        _sendNow();
}

void SyllabusController::leave()
{
    if (disposed_)
        return;
    if (timer_.isActive()) {
        _sendNow();
        return;
    }
    if (!saveFailed_ || !sends_.isEmpty() || !editable())
        return;
    _sendNow();
    // Here saving() turns true without an edit having announced it; in the branch above it was
    // true already.
    _notify();
}

void SyllabusController::_sendNow()
{
    // Stops a delay still running when a flush or leave comes first, or the same tree would be
    // sent again at the timeout. The mark is set before the save starts, so saving() does not drop
    // to false in between.
    timer_.stop();
    sends_.mark(kSave);
    within(this).run(service_.save(scope_, grades_), [this, tree = tree_](Outcome<void> r) {
        sends_.unmark(kSave);
        _saveEnded(r.ok(), tree == tree_);
    });
}

void SyllabusController::_saveEnded(bool ok, bool heldTree)
{
    // A save of a tree no longer held (another scope's, one replaced by a
    // load) says nothing about the one held now.
    if (heldTree)
        saveFailed_ = !ok;
    _notify();
}

void SyllabusController::dispose()
{
    if (disposed_)
        return;
    _flush();
    disposed_ = true;
}

// --- edits -----------------------------------------------------------------

void SyllabusController::addGrade(QString name)
{
    if (!editable())
        return;
    Grade g;
    g.id = newId();
    g.name = std::move(name);
    g.open = true;
    grades_.push_back(std::move(g));
    _persist();
}

// `grade` must be a record of the held tree, since the save sends grades_ and nothing else.
void SyllabusController::addSubject(Grade &grade, QString name)
{
    if (!editable())
        return;
    Subject s;
    s.id = newId();
    s.name = std::move(name);
    s.open = true;
    grade.subjects.push_back(std::move(s));
    _persist();
}

void SyllabusController::addRegulation(Subject &subject, QString name)
{
    if (!editable())
        return;
    Regulation r;
    r.id = newId();
    r.name = std::move(name);
    subject.regulations.push_back(std::move(r));
    _persist();
}

void SyllabusController::addChapter(Regulation &regulation, QString name)
{
    if (!editable())
        return;
    Chapter c;
    c.id = newId();
    c.name = std::move(name);
    regulation.chapters.push_back(std::move(c));
    _persist();
}

void SyllabusController::addTopic(Chapter &chapter, QString name, qint64 hours)
{
    if (!editable())
        return;
    Topic t;
    t.id = newId();
    t.name = std::move(name);
    t.hours = hours;
    chapter.topics.push_back(std::move(t));
    _persist();
}

namespace {
// Compares addresses, not contents, so of two equal records only the one passed in goes. `record`
// dangles after the erase, hence the immediate return.
template <typename T> void _removeSame(SyllabusList<T> &list, const T &record)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (&*it == &record) {
            list.erase(it);
            return;
        }
}
} // namespace

void SyllabusController::deleteChapter(Regulation &regulation, const Chapter &chapter)
{
    if (!editable())
        return;
    _removeSame(regulation.chapters, chapter);
    _persist();
}

void SyllabusController::deleteTopic(Chapter &chapter, const Topic &topic)
{
    if (!editable())
        return;
    _removeSame(chapter.topics, topic);
    _persist();
}

void SyllabusController::toggleGrade(Grade &grade)
{
    grade.open = !grade.open;
    _notify();
}

void SyllabusController::toggleSubject(Subject &subject)
{
    subject.open = !subject.open;
    _notify();
}

} // namespace ilv
