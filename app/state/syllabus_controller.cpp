#include "state/syllabus_controller.h"

#include "services/syllabus_service.h"

#include <QList>
#include <QPointer>

namespace ilv {

// The saves of one holder. It outlives the holder, so that saves sent when
// the holder is disposed still run, one after the other, to their end.
struct SyllabusController::SaveChain {
    struct Job {
        SyllabusScope scope;
        SyllabusTree grades;
    };

    explicit SaveChain(SyllabusService &s) : service(s) {}

    SyllabusService &service;
    QPointer<SyllabusController> owner;
    QList<Job> queue; // at most one per scope
    bool running = false;

    bool idle() const { return !running && queue.isEmpty(); }

    static void enqueue(const std::shared_ptr<SaveChain> &chain, Job job)
    {
        bool replaced = false;
        for (Job &waiting : chain->queue)
            if (waiting.scope == job.scope) {
                waiting = std::move(job);
                replaced = true;
                break;
            }
        if (!replaced)
            chain->queue.push_back(std::move(job));
        if (!chain->running) {
            // Catches everything, so the dropped task loses nothing.
            auto task = pump(chain);
            Q_UNUSED(task);
        }
    }

    [[nodiscard]] static QCoro::Task<> pump(std::shared_ptr<SaveChain> chain)
    {
        chain->running = true;
        while (!chain->queue.isEmpty()) {
            Job job = chain->queue.takeFirst();
            bool ok = true;
            try {
                co_await chain->service.save(job.scope, std::move(job.grades));
            } catch (...) {
                ok = false;
            }
            if (chain->owner)
                chain->owner->_saveEnded(ok);
        }
        chain->running = false;
    }
};

SyllabusController::SyllabusController(SyllabusService &service, int saveDelayMs, QObject *parent)
    : QObject(parent), service_(service), chain_(std::make_shared<SaveChain>(service))
{
    chain_->owner = this;
    timer_.setSingleShot(true);
    timer_.setInterval(saveDelayMs);
    connect(&timer_, &QTimer::timeout, this, &SyllabusController::_sendNow);
}

SyllabusController::~SyllabusController()
{
    dispose();
}

void SyllabusController::_notify()
{
    if (!disposed_)
        Q_EMIT changed();
}

QCoro::Task<> SyllabusController::load()
{
    QPointer<SyllabusController> self(this);
    const quint64 ticket = ++loadTicket_;
    std::optional<SyllabusTree> tree;
    try {
        tree = co_await service_.load(scope_);
    } catch (...) {
        // Every failure reads the same.
    }
    if (!self || disposed_ || ticket != loadTicket_)
        co_return; // a later load, or a switch of scope, decides
    treeValid_ = tree.has_value();
    grades_ = tree ? std::move(*tree) : SyllabusTree{};
    error_ = tree ? std::nullopt : std::optional<QString>(loadErrorText());
    loaded_ = true;
    _notify();
}

QCoro::Task<> SyllabusController::switchScope(SyllabusScope scope)
{
    if (scope == scope_ && loaded_)
        co_return;
    _flush();
    scope_ = scope;
    loaded_ = false;
    treeValid_ = false;
    error_.reset();
    _notify();
    co_await load();
}

void SyllabusController::_persist()
{
    if (!treeValid_) {
        // Only a loaded tree is stored: this one is not the stored tree.
        _notify();
        return;
    }
    saving_ = true;
    _notify();
    timer_.start();
}

void SyllabusController::_flush()
{
    if (timer_.isActive())
        _sendNow();
}

void SyllabusController::_sendNow()
{
    timer_.stop();
    SaveChain::enqueue(chain_, {scope_, grades_});
}

void SyllabusController::_saveEnded(bool ok)
{
    if (ok)
        error_.reset();
    else
        error_ = saveErrorText();
    saving_ = timer_.isActive() || !chain_->queue.isEmpty();
    _notify();
}

void SyllabusController::dispose()
{
    if (disposed_)
        return;
    _flush();
    disposed_ = true;
    chain_->owner = nullptr;
}

// --- edits -----------------------------------------------------------------

void SyllabusController::addGrade(QString name)
{
    Grade g;
    g.id = newId();
    g.name = std::move(name);
    g.open = true;
    grades_.push_back(std::move(g));
    _persist();
}

void SyllabusController::addSubject(Grade &grade, QString name)
{
    Subject s;
    s.id = newId();
    s.name = std::move(name);
    s.open = true;
    grade.subjects.push_back(std::move(s));
    _persist();
}

void SyllabusController::addRegulation(Subject &subject, QString name)
{
    Regulation r;
    r.id = newId();
    r.name = std::move(name);
    subject.regulations.push_back(std::move(r));
    _persist();
}

void SyllabusController::addChapter(Regulation &regulation, QString name)
{
    Chapter c;
    c.id = newId();
    c.name = std::move(name);
    regulation.chapters.push_back(std::move(c));
    _persist();
}

void SyllabusController::addTopic(Chapter &chapter, QString name, qint64 hours)
{
    Topic t;
    t.id = newId();
    t.name = std::move(name);
    t.hours = hours;
    chapter.topics.push_back(std::move(t));
    _persist();
}

namespace {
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
    _removeSame(regulation.chapters, chapter);
    _persist();
}

void SyllabusController::deleteTopic(Chapter &chapter, const Topic &topic)
{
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
