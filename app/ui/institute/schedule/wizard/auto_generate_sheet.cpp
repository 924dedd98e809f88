/*
 * Runs the wizard sheet that collects a year's data step by step and ends in a generating run. The
 * constructor builds the frame, strip, body and footer, then _gather reads the asked parts through
 * coroutines that turn exceptions into missing values. Its answer fills the data members and
 * failure flags, and _showBody builds the widget for step_ from them. Moves between steps go
 * through _go, which sets step_ before redrawing the strip and swapping the body. The sheet's
 * height is a fraction of the frame's, changed by the handle and the wheel. openAutoGenerate shows
 * the sheet and passes its closing value to the caller.
 */
#include "ui/institute/schedule/wizard/auto_generate_sheet.h"

#include "core/async.h"
#include "core/memory.h"
#include "services/batch_service.h"
#include "services/staff_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/schedule/wizard/step_run.h"
#include "ui/institute/schedule/wizard/wizard_parts.h"
#include "ui/institute/schedule/wizard/wizard_steps.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/root_frame.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <exception>
#include <vector>

namespace ilv {

namespace wizard {

enum class PipStatus { done, current, future };

// One step of the strip: a pill with a circle (tick or number) and the label.
class Pip : public Tappable {
public:
    // The index counts from zero and is painted one higher, so index 0 reads "1". The fixed size
    // policy keeps each pill at its sizeHint, so a narrow sheet makes the strip scroll instead of
    // squeezing the labels.
    Pip(const QString &label, int index, QWidget *parent = nullptr) : Tappable(parent), index_(index)
    {
        setObjectName(QStringLiteral("Pip"));
        setText(label);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Status and tappable are separate because the last step shows the earlier pips as done and
    // yet lets none of them be tapped. AutoGenerateSheet::_redraw works out both from step_.
    void setStatus(PipStatus status, bool tappable)
    {
        status_ = status;
        // The steps are the wizard's tabs: the current one selected.
        setSelectedState(status == PipStatus::current);
        // The tick is only painted, so a screen reader learns of a finished step from this text.
        // It is cleared again when the user goes back and the pip is no longer done.
        setAccessibleDescription(status == PipStatus::done ? QStringLiteral("done") : QString());
        setEnabled(tappable);
        update();
    }
    PipStatus status() const { return status_; }
    // The width adds up the parts paintEvent lays out: 8 before the circle, 16 for it, 6 of gap,
    // the text and 10 after it. With a text 40 wide the pill is 80; the text starts at 30 and gets
    // 80 - 24 - 6 - 8 = 42, two pixels more than measured. Change these numbers together with
    // paintEvent, or labels get cut.
    QSize sizeHint() const override
    {
        const int w = QFontMetrics(labelStyle().font()).horizontalAdvance(text());
        return {8 + 16 + 6 + w + 10, 26};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &b = BrandContext::brand(this);
        const QRectF box(rect());
        if (status_ == PipStatus::current)
            paintBox(p, box, qMin<qreal>(20, box.height() / 2), b.accent, b.accent);
        const QRectF circle(8, (box.height() - 16) / 2, 16, 16);
        p.setPen(Qt::NoPen);
        // A current pip lies on an accent pill, so its circle is onAccent thinned to a fifth,
        // which leaves the number in full onAccent readable on top. The other two states have no
        // pill behind them and fill the circle solidly.
        QColor fill = status_ == PipStatus::done ? b.ink2 : status_ == PipStatus::current ? b.onAccent : b.sunken;
        if (status_ == PipStatus::current)
            fill.setAlphaF(0.2);
        p.setBrush(fill);
        p.drawEllipse(circle);
        if (status_ == PipStatus::done) {
            paintIcon(p, Icon::tick, QRectF(circle.center() - QPointF(4.5, 4.5), QSizeF(9, 9)), b.onAccent);
        } else {
            const TextStyle num =
                T::mono(status_ == PipStatus::current ? ColorRole::onAccent : ColorRole::muted, TextSize::tiny, 700);
            paintTextLine(p, circle, QString::number(index_ + 1), num, b, Qt::AlignHCenter);
        }
        const ColorRole role = status_ == PipStatus::done      ? ColorRole::ink2
                               : status_ == PipStatus::current ? ColorRole::onAccent
                                                               : ColorRole::muted;
        paintTextLine(p, QRectF(circle.right() + 6, 0, box.width() - circle.right() - 6 - 8, box.height()), text(),
                      T::label(role, TextSize::caps), b);
        paintFocusRing(p, box, qMin<qreal>(20, box.height() / 2));
    }

private:
    // Used for measuring. paintEvent asks for the same label style and size with the role of the
    // status, so a status change recolours the text without changing the width it was measured
    // for.
    static TextStyle labelStyle() { return T::label(ColorRole::muted, TextSize::caps); }
    int index_;
    PipStatus status_ = PipStatus::future;
};

namespace {

// A strip with 1-px `line` rules above and below.
class Ruled : public QWidget {
public:
    // The step strip asks for both rules; the footer passes false and gets the upper one alone, as
    // it ends at the sheet's lower edge.
    explicit Ruled(bool below, QWidget *parent = nullptr) : QWidget(parent), below_(below) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor line = BrandContext::brand(this).line;
        p.fillRect(QRect(0, 0, width(), 1), line);
        if (below_)
            p.fillRect(QRect(0, height() - 1, width(), 1), line);
    }

private:
    bool below_;
};

// Each part is whole or none: a part none of whose reads failed.
struct Gathered {
    // An empty optional means the part was not asked for or its read failed; an empty list is a
    // good answer with nothing in it. _gather tells the first two apart by the Parts it sent.
    std::optional<QList<Staff>> staff;
    std::optional<HolidayData> holidays;
    std::optional<QList<GradeScope>> scopes;
    std::optional<QList<QList<GradeExam>>> exams;
};

// Turns a throwing read into false, so that one failure does not unwind the coroutine that still
// has other reads to await. On failure `into` keeps what it held. Both references must outlive the
// await; the callers keep them in their own coroutine frames.
template <typename T> QCoro::Task<bool> settleInto(QCoro::Task<T> &task, T &into)
{
    try {
        into = co_await std::move(task);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

// Awaits the tasks in order and puts answer i at place i, which lets _gather match answers to
// grades by index. One failure makes the whole result empty. With no tasks the result is an empty
// list, not a failure.
template <typename T> QCoro::Task<std::optional<QList<T>>> settleAll(std::vector<QCoro::Task<T>> &tasks)
{
    QList<T> out(qsizetype(tasks.size()));
    bool ok = true;
    // The await stands left of && on purpose: with `ok` first, a failure would short-circuit and
    // leave the later tasks unawaited.
    for (size_t i = 0; i < tasks.size(); ++i)
        ok = (co_await settleInto(tasks[i], out[qsizetype(i)])) && ok;
    co_return ok ? std::optional(std::move(out)) : std::nullopt;
}

// Every read of the asked parts goes out before the first is awaited; each
// part is told apart once all have ended, so a failed one keeps none of the
// others from showing.
QCoro::Task<Gathered> gatherAll(BatchService *batch, StaffService *people, QString year, QStringList grades,
                                Parts parts)
{
    // The tasks are held in optionals because a part that is not asked for must not start its
    // read. The year and the grades are taken by value, so they stay valid in the coroutine frame
    // while it is suspended.
    std::optional<QCoro::Task<QList<Staff>>> staff;
    if (parts.staff)
        staff.emplace(people->list(QStringLiteral("active")));
    std::optional<QCoro::Task<HolidayData>> holidays;
    if (parts.holidays)
        holidays.emplace(batch->holidays(year));
    std::vector<QCoro::Task<GradeScope>> scopes;
    std::vector<QCoro::Task<QList<GradeExam>>> exams;
    if (parts.scopes)
        for (const QString &g : grades)
            scopes.push_back(batch->scope(year, g));
    if (parts.exams)
        for (const QString &g : grades)
            exams.push_back(batch->exams(year, g));

    Gathered out;
    if (staff) {
        QList<Staff> all;
        if (co_await settleInto(*staff, all)) {
            QList<Staff> teaching;
            // The service is asked for all active staff, and those who teach are picked here.
            // After a failed read `all` is empty and out.staff stays unset, so the step reports a
            // failure rather than a school without teachers.
            for (const Staff &s : all)
                if (s.teaching())
                    teaching << s;
            out.staff = std::move(teaching);
        }
        // The others are freed on a worker: thousands of records.
        if (all.size() >= memory::kLargeList)
            memory::releaseOffThread(std::move(all));
    }
    if (holidays) {
        HolidayData h;
        if (co_await settleInto(*holidays, h))
            out.holidays = std::move(h);
    }
    if (parts.scopes)
        out.scopes = co_await settleAll(scopes);
    if (parts.exams)
        out.exams = co_await settleAll(exams);
    co_return out;
}

// Tells a real true or false from a sheet that ended without one. The type is checked before
// toBool because QVariant converts other types too: an invalid one would come out as false and
// look like an answer.
QCoro::Task<std::optional<bool>> answerOf(QCoro::Task<std::optional<QVariant>> raw)
{
    const std::optional<QVariant> v = co_await std::move(raw);
    if (!v || v->metaType() != QMetaType::fromType<bool>())
        co_return std::nullopt;
    co_return v->toBool();
}

} // namespace

} // namespace wizard

using wizard::Pip;
using wizard::PipStatus;

// The grab bar at the top: dragging it resizes the sheet; dragged well below
// the smallest size, the sheet is dismissed.
class AutoGenerateSheet::Handle : public QWidget {
public:
    explicit Handle(AutoGenerateSheet *sheet) : QWidget(sheet), sheet_(sheet)
    {
        setObjectName(QStringLiteral("SheetHandle"));
        setAccessibleName(QStringLiteral("Resize"));
        setFixedHeight(16);
        setCursor(Qt::SizeVerCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(BrandContext::brand(this).line);
        p.drawRoundedRect(QRectF((width() - 36) / 2.0, 8, 36, 4), 2, 2);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // Global coordinates are needed because the handle moves with the sheet's top edge as it
        // resizes; a local y would shift under the pointer during the drag.
        startY_ = e->globalPosition().y();
        startFraction_ = sheet_->fraction_;
        // Starting from the current fraction makes a press without a move harmless: the release
        // then compares the sheet's present size, not the value left by an earlier drag.
        raw_ = startFraction_;
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        const int h = sheet_->_frameHeight();
        if (h <= 0)
            return;
        // Dragging up makes y smaller and the sheet larger. In a frame 800 high, 200 pixels down
        // take 200 / 800 = 0.25 off the starting fraction. raw_ keeps the unbounded value while
        // setFraction clamps its own copy, so the release can still see how far past the smallest
        // size the drag went.
        raw_ = startFraction_ + (startY_ - e->globalPosition().y()) / h;
        sheet_->setFraction(raw_);
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        // The sheet stops shrinking at kMinFraction, but the pointer has to go a further 0.15 of
        // the frame height before letting go dismisses it. In a frame 800 high that is 120 pixels,
        // so a drag ending just below the limit leaves the sheet open.
        if (raw_ < kMinFraction - 0.15)
            dismissOverlay(sheet_);
    }

private:
    AutoGenerateSheet *sheet_;
    qreal startY_ = 0;
    double startFraction_ = kStartFraction;
    double raw_ = kStartFraction;
};

// The position in this list is the step number used throughout: index 3, "Syllabus", is case 3 in
// _showBody. A new or moved label needs the switch there and kSteps changed with it.
QStringList AutoGenerateSheet::stepLabels()
{
    return {QStringLiteral("Year"),  QStringLiteral("Staff"), QStringLiteral("Holidays"), QStringLiteral("Syllabus"),
            QStringLiteral("Slots"), QStringLiteral("Exams"), QStringLiteral("Generate")};
}

AutoGenerateSheet::AutoGenerateSheet(const QString &year, const QStringList &grades, QWidget *parent)
    : QWidget(parent), year_(year), grades_(grades)
{
    setObjectName(QStringLiteral("AutoGenerateSheet"));
    auto *l = new QVBoxLayout(this);
    // One pixel is left free at the top and sides so that the children do not cover the outline
    // drawn in paintEvent. The bottom needs none, as the outline's lower corners lie outside the
    // widget.
    l->setContentsMargins(1, 1, 1, 0);
    l->setSpacing(0);
    l->addWidget(new Handle(this));

    // Head
    auto *head = new QHBoxLayout;
    head->setContentsMargins(Space::l, Space::hair, Space::sm, Space::m);
    head->setSpacing(Space::sm);
    auto *mark = new Box(ColorRole::accent, 7, ColorRole::accent);
    mark->setFixedSize(32, 32);
    auto *ml = new QVBoxLayout(mark);
    ml->setContentsMargins({});
    ml->addWidget(new IlvIcon(Icon::sparkle, 16, ColorRole::onAccent), 0, Qt::AlignCenter);
    head->addWidget(mark, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(Space::hair);
    auto *title = new TextLabel(QStringLiteral("Auto generate \u00b7 ") + year_,
                                T::title(ColorRole::ink).withSize(TextSize::section));
    title->setObjectName(QStringLiteral("WizardTitle"));
    a11y::markOverlayTitle(title, title->text());
    title->setMaxLines(1);
    titles->addWidget(title);
    auto *sub =
        new TextLabel(QStringLiteral("Timetable, day-by-day plan and exam schedule"), T::small(ColorRole::muted));
    sub->setMaxLines(1);
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    auto *close = new IconButton(Icon::cross, QStringLiteral("Close"), {.size = 17, .color = ColorRole::muted});
    connect(close, &QAbstractButton::clicked, this, [this] { _close(); });
    head->addWidget(close, 0, Qt::AlignVCenter);
    l->addLayout(head);

    // Step strip
    auto *strip = new wizard::Ruled(true);
    strip->setObjectName(QStringLiteral("StepStrip"));
    auto *sl = new QVBoxLayout(strip);
    // The pixel above and below keeps the scroll area off the two rules that Ruled paints.
    sl->setContentsMargins(0, 1, 0, 1);
    auto *pipRow = new RoleBox(QAccessible::PageTabList);
    auto *pl = new QHBoxLayout(pipRow);
    pl->setContentsMargins(Space::margins(Space::m, Space::s));
    pl->setSpacing(Space::xs);
    const QStringList labels = stepLabels();
    for (int i = 0; i < labels.size(); ++i) {
        auto *pip = new Pip(labels[i], i);
        // Repeats the condition _redraw uses for enabling the pip: steps ahead are reached through
        // NEXT, and once the last step is open there is no way back.
        connect(pip, &QAbstractButton::clicked, this, [this, i] {
            if (step_ != kSteps - 1 && i <= step_)
                _go(i);
        });
        pl->addWidget(pip);
        pips_ << pip;
    }
    pl->addStretch();
    auto *pipScroll = new QScrollArea;
    pipScroll->setFrameShape(QFrame::NoFrame);
    pipScroll->setWidget(pipRow);
    pipScroll->setWidgetResizable(true);
    pipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolled by the wheel and kept on the current step; no bar over the
    // pips.
    pipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pipScroll_ = pipScroll;
    pipScroll->setFocusPolicy(Qt::NoFocus);
    pipScroll->viewport()->setAutoFillBackground(false);
    pipRow->setAutoFillBackground(false);
    // Taken after the pips are in the row, since its size hint comes from them.
    pipScroll->setFixedHeight(pipRow->sizeHint().height() + 4);
    sl->addWidget(pipScroll);
    l->addWidget(strip);

    // Body
    body_ = new QStackedWidget;
    auto *spin = new QWidget;
    spin->setObjectName(QStringLiteral("GatherSpinner"));
    auto *spl = new QVBoxLayout(spin);
    spl->addWidget(new Spinner, 0, Qt::AlignCenter);
    // The spinner must be added first: _showBody picks the pages by number, 0 for the spinner and
    // 1 for the scrolled step.
    body_->addWidget(spin);
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setFocusPolicy(Qt::NoFocus); // no Tab stop: it scrolls to the control Tab reaches
    // Wheel events of a scroll area arrive at its viewport, so the filter that resizes the sheet
    // has to sit there and not on scroll_.
    scroll_->viewport()->installEventFilter(this);
    scroll_->setFocusPolicy(Qt::NoFocus); // the body is no Tab stop; its controls are
    auto *col = new QWidget;
    col->setAutoFillBackground(false);
    column_ = new QVBoxLayout(col);
    column_->setContentsMargins(Space::margins(Space::l));
    column_->setSpacing(0);
    // Steps are inserted at index 0, above this stretch, which takes up the spare height and keeps
    // a short step at the top.
    column_->addStretch();
    scroll_->setWidget(col);
    body_->addWidget(scroll_);
    l->addWidget(body_, 1);

    // Footer
    footer_ = new wizard::Ruled(false);
    footer_->setObjectName(QStringLiteral("WizardFooter"));
    auto *fl = new QHBoxLayout(footer_);
    fl->setContentsMargins(Space::margins(Space::l, Space::m));
    fl->setSpacing(Space::s);
    back_ = new Button(QStringLiteral("CANCEL"), Button::Outlined);
    // The same button cancels at the first step and goes back at later ones; _redraw changes its
    // text to match.
    connect(back_, &QAbstractButton::clicked, this, [this] {
        if (step_ == 0)
            _close();
        else
            _go(step_ - 1);
    });
    fl->addWidget(back_);
    count_ = new TextLabel(QString(), T::small(ColorRole::muted));
    count_->setObjectName(QStringLiteral("StepCount"));
    count_->setAlignment(Qt::AlignCenter);
    fl->addWidget(count_, 1);
    next_ = new Button(QStringLiteral("NEXT \u2192"), Button::Filled);
    connect(next_, &QAbstractButton::clicked, this, [this] {
        if (step_ < kSteps - 1)
            _go(step_ + 1);
    });
    fl->addWidget(next_);
    l->addWidget(footer_);

    // The read is started last because its answer ends in _showBody, which needs the body, the
    // column and the footer to exist.
    _redraw();
    _showBody();
    _gather({});
}

AutoGenerateSheet::~AutoGenerateSheet()
{
    // A year's teaching staff can be thousands of members: freed on a
    // worker, their pages given back once the client is quiet.
    if (staff_.size() >= memory::kLargeList) {
        memory::releaseOffThread(std::move(staff_));
        memory::releaseFreedMemorySoon();
    }
}

// Falls back to the window's height when the sheet is not inside a RootFrame. The result can be 0,
// so callers that divide by it check first.
int AutoGenerateSheet::_frameHeight() const
{
    const RootFrame *frame = RootFrame::of(this);
    return frame ? frame->height() : (window() ? window()->height() : 0);
}

// Every resize by handle or wheel passes here, which keeps the fraction in range. Once it rests at
// a limit, further movement returns early and costs no new layout; otherwise updateGeometry makes
// the parent ask sizeHint again.
void AutoGenerateSheet::setFraction(double f)
{
    f = qBound(kMinFraction, f, kMaxFraction);
    if (qFuzzyCompare(f, fraction_))
        return;
    fraction_ = f;
    updateGeometry();
}

QSize AutoGenerateSheet::sizeHint() const { return {640, int(_frameHeight() * fraction_)}; }

QSize AutoGenerateSheet::minimumSizeHint() const { return {200, 200}; }

void AutoGenerateSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    // Top corners rounded; the bottom runs off the window.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, kRadius);
    QPainterPath path;
    path.addRoundedRect(r, kRadius, kRadius);
    QPainterPath clip;
    clip.addRect(rect());
    path = path.intersected(clip);
    p.fillPath(path, b.surface);
    p.setPen(QPen(b.line, 1));
    p.drawPath(path);
}

bool AutoGenerateSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The content's scroll is tied to the sheet's size: scrolling on first
    // grows the sheet to its largest, scrolling back past the top shrinks it.
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        auto *e = static_cast<QWheelEvent *>(event);
        const int dy = e->angleDelta().y();
        const int h = _frameHeight();
        if (h > 0 && dy < 0 && fraction_ < kMaxFraction) {
            // One wheel notch is a delta of 120 and moves the edge 48 pixels: in a frame 800 high
            // the fraction grows by 48 / 800 = 0.06. Returning true keeps the event from the
            // scroll area, so the content does not move while the sheet grows. At the largest size
            // the event passes through and scrolls.
            setFraction(fraction_ + (-dy / 120.0) * 48.0 / h);
            return true;
        }
        // Shrinking waits until the content is at its top, so scrolling back through a long step
        // leaves the size alone until then.
        if (h > 0 && dy > 0 && scroll_->verticalScrollBar()->value() == 0 && fraction_ > kMinFraction) {
            setFraction(fraction_ - (dy / 120.0) * 48.0 / h);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Hands back whether the run reported a commit, so closing by the cross after one still tells the
// caller true. The value must stay a bool, the one type answerOf accepts.
void AutoGenerateSheet::_close() { closeOverlay(this, QVariant(committed_)); }

// step_ is set first because both redraws read it, and shown_ is passed on last because _showBody
// replaces it. `keep` is made before either of them can hide or remove the focused widget.
void AutoGenerateSheet::_go(int step)
{
    step_ = qBound(0, step, kSteps - 1);
    // The footer goes at the last step: its focused button hands the focus
    // to the step's first control, never to the sheet's close button.
    KeepPlace keep(nullptr, this);
    _redraw();
    _showBody();
    keep.fallback(shown_);
}

void AutoGenerateSheet::_redraw()
{
    const bool last = step_ == kSteps - 1;
    // With step_ at 2, pips 0 and 1 are done, pip 2 is current and the rest are future; pips 0 to
    // 2 can be tapped unless this is the last step.
    for (int i = 0; i < pips_.size(); ++i)
        pips_[i]->setStatus(i < step_    ? PipStatus::done
                            : i == step_ ? PipStatus::current
                                         : PipStatus::future,
                            !last && i <= step_);
    footer_->setVisible(!last);
    // Text and accessible name are set together, so a screen reader does not go on announcing
    // CANCEL when the button reads BACK.
    const auto label = [](Button *b, const QString &text) {
        b->setText(text);
        b->setAccessibleName(text);
    };
    label(back_, step_ == 0 ? QStringLiteral("CANCEL") : QStringLiteral("BACK"));
    count_->setText(QStringLiteral("Step %1 of %2").arg(step_ + 1).arg(kSteps));
    if (step_ < pips_.size())
        pipScroll_->ensureWidgetVisible(pips_[step_], 12, 0);
    label(next_, step_ == kSteps - 2 ? QStringLiteral("REVIEW \u2192") : QStringLiteral("NEXT \u2192"));
}

// Called after each step change, each answer of _gather and each start of a retry. It builds a new
// widget for every step but the last, whose run_ is made once and kept. While loading_ is set it
// shows the spinner and leaves shown_ as it is; the answer calls it again.
void AutoGenerateSheet::_showBody()
{
    if (loading_) {
        body_->setCurrentIndex(0);
        return;
    }
    body_->setCurrentIndex(1);
    QWidget *next = nullptr;
    if (step_ == kSteps - 1) {
        if (!run_)
            run_ = new wizard::StepRun(
                year_,
                [this] {
                    committed_ = true;
                    _redraw();
                },
                [this] { _close(); });
        next = run_;
    } else {
        // A step whose read failed says so, never shows its empty form.
        const auto failed = [this](bool failed, const QString &title, const QString &what) -> QWidget * {
            // Returns null when the read succeeded, and the case then builds the real step. During
            // a retry the message is empty, so the old failure is not repeated while the new read
            // is under way.
            if (!failed)
                return nullptr;
            return new wizard::StepNotLoaded(title, retrying_ ? QString() : QStringLiteral("Could not load ") + what,
                                             scroll_->widget(), [this] { _retry(); });
        };
        // Steps 0 and 4 are built without any gathered part, so they have no failure check and
        // open even when every read failed.
        switch (step_) {
        case 0: next = new wizard::StepYear(year_, grades_); break;
        case 1:
            next = failed(failed_.staff, QStringLiteral("Teaching staff"), QStringLiteral("the teaching staff."));
            if (!next)
                next = new wizard::StepStaff(staff_);
            break;
        case 2:
            next = failed(failed_.holidays, QStringLiteral("Holidays"), QStringLiteral("the holidays."));
            if (!next)
                next = new wizard::StepHolidays(holidays_);
            break;
        case 3:
            next = failed(failed_.scopes, QStringLiteral("Syllabus this year"), QStringLiteral("the syllabus."));
            if (!next)
                next = new wizard::StepSyllabus(grades_, scopes_);
            break;
        case 4: next = new wizard::StepSlots; break;
        default:
            next = failed(failed_.exams, QStringLiteral("Exams"), QStringLiteral("the exams."));
            if (!next)
                next = new wizard::StepExams(grades_, exams_);
            break;
        }
    }
    // True when the run is already on show, for instance when a retry's answer arrives at the last
    // step: the run then stays in place, with its scroll position.
    if (shown_ == next)
        return;
    if (shown_) {
        column_->removeWidget(shown_);
        shown_->hide();
        // Deletion is deferred because this can run from inside the old widget's own callback, as
        // when its retry leads here through _retry. run_ is spared since later calls compare
        // against it and show it again.
        if (shown_ != run_)
            shown_->deleteLater();
    }
    shown_ = next;
    column_->insertWidget(0, next);
    next->show();
    scroll_->verticalScrollBar()->setValue(0);
}

// Reads the given parts and takes over what came back. Parts that were not asked for keep their
// data and flags, so a retry of the exams leaves the staff already read alone.
void AutoGenerateSheet::_gather(wizard::Parts parts)
{
    within(this).run(wizard::gatherAll(&lookup<BatchService>(this), &lookup<StaffService>(this), year_, grades_, parts),
                     [this, parts](Outcome<wizard::Gathered> r) {
                         // If the whole task failed, an empty Gathered stands in for it, and every
                         // asked part is marked failed by the same code below.
                         wizard::Gathered g = r.ok() ? std::move(r.value()) : wizard::Gathered{};
                         // A part asked for and not answered is told as failed; what did
                         // arrive shows.
                         if (parts.staff) {
                             failed_.staff = !g.staff;
                             if (g.staff)
                                 staff_ = std::move(*g.staff);
                         }
                         if (parts.holidays) {
                             failed_.holidays = !g.holidays;
                             if (g.holidays)
                                 holidays_ = std::move(*g.holidays);
                         }
                         if (parts.scopes) {
                             failed_.scopes = !g.scopes;
                             // Answers come in the order of grades_, so entry i belongs to grade
                             // i. The test on g.scopes in the loop condition guards the at() call
                             // when the part failed.
                             for (qsizetype i = 0; g.scopes && i < grades_.size(); ++i)
                                 scopes_.insert(grades_[i], g.scopes->at(i));
                         }
                         if (parts.exams) {
                             failed_.exams = !g.exams;
                             for (qsizetype i = 0; g.exams && i < grades_.size(); ++i)
                                 exams_.insert(grades_[i], g.exams->at(i));
                         }
                         loading_ = false;
                         retrying_ = false;
                         _showBody();
                     });
}

// Asks again for the failed parts alone. The guard keeps two reads from running at once. retrying_
// is set rather than loading_, so the spinner page stays away and the other steps remain usable;
// it has to be set before _showBody, which picks the message by it.
void AutoGenerateSheet::_retry()
{
    if (retrying_ || loading_)
        return;
    retrying_ = true;
    _showBody();
    _gather(failed_);
}

// `done` gets true or false from a sheet closed through _close, and an empty optional when the
// sheet ended without a bool. If waiting for the sheet failed, `done` is not called at all; an
// empty `done` is allowed.
void openAutoGenerate(QWidget *from, const QString &year, const QStringList &grades,
                      std::function<void(std::optional<bool>)> done)
{
    within(from).run(wizard::answerOf(showTallSheet(from, new AutoGenerateSheet(year, grades))),
                     [done = std::move(done)](Outcome<std::optional<bool>> r) {
                         if (r.ok() && done)
                             done(r.value());
                     });
}

} // namespace ilv
