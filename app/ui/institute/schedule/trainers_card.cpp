#include "ui/institute/schedule/trainers_card.h"

#include "core/async.h"
#include "core/clock.h"
#include "models/batch_text.h"
#include "services/batch_service.h"
#include "services/staff_service.h"
#include "state/app_scope.h"
#include "ui/institute/batches/academic_pieces.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/lazy_area.h"
#include "ui/widgets/overlays.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace ilv {

std::optional<QDate> parseSeatDay(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (text.isEmpty() || parts.size() != 3)
        return std::nullopt;
    const int fallback[3] = {2000, 1, 1};
    int n[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        n[i] = parts[i].toInt(&ok, 10);
        if (!ok)
            n[i] = fallback[i];
    }
    const QDate d = QDate(n[0], 1, 1).addMonths(n[1] - 1).addDays(qint64(n[2]) - 1);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

namespace {

void removeAll(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *nested = item->layout())
            removeAll(nested);
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

TextLabel *line(const QString &text, const TextStyle &style)
{
    auto *t = new TextLabel(text, style);
    t->setMaxLines(1);
    return t;
}

// The seat's code on an accent chip.
class CodeChip : public QWidget {
public:
    explicit CodeChip(const QString &code, QWidget *parent = nullptr) : QWidget(parent), code_(code)
    {
        setObjectName(QStringLiteral("SeatCode"));
        setAccessibleName(code);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const TextStyle s = style();
        return {QFontMetrics(s.font()).horizontalAdvance(code_) + 14, lineHeightOf(s) + 6};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &b = BrandContext::brand(this);
        paintBox(p, QRectF(rect()), 5, b.accent, b.accent);
        paintTextLine(p, QRectF(rect()).adjusted(7, 0, -7, 0), code_, style(), b, Qt::AlignHCenter);
    }

private:
    static TextStyle style() { return T::mono(ColorRole::onAccent, 10.5, 700); }
    QString code_;
};

// A rounded box with a 1-px border in a colour of its own.
class Bordered : public QWidget {
public:
    Bordered(ColorRole fill, ColorRole border, QWidget *parent = nullptr)
        : QWidget(parent), fill_(fill), border_(border)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &b = BrandContext::brand(this);
        paintBox(p, QRectF(rect()), 8, b.color(fill_), b.color(border_));
    }

private:
    ColorRole fill_;
    ColorRole border_;
};

// One holder of a seat.
QWidget *holderRow(const SeatHolder &h)
{
    const bool current = h.to.isEmpty();
    auto *row = new Bordered(ColorRole::surface, current ? ColorRole::ink : ColorRole::line);
    row->setObjectName(QStringLiteral("HolderRow"));
    row->setAccessibleName(h.name);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(10, 8, 10, 8);
    l->setSpacing(10);
    l->addWidget(new Avatar(h.name, 28), 0, Qt::AlignVCenter);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(line(h.name, T::body(ColorRole::ink).withWeight(600)));
    QString span =
        prettyDay(h.from) + QStringLiteral(" \u2192 ") + (current ? QStringLiteral("present") : prettyDay(h.to));
    if (!h.note.isEmpty())
        span += QStringLiteral(" \u00b7 ") + h.note;
    auto *spanLabel = line(span, T::small(ColorRole::muted));
    spanLabel->setObjectName(QStringLiteral("HolderSpan"));
    col->addWidget(spanLabel);
    l->addLayout(col, 1);
    l->addWidget(current ? new Tag(QStringLiteral("current"), TagTone::solid)
                         : new Tag(QStringLiteral("handed over"), TagTone::quiet),
                 0, Qt::AlignVCenter);
    return row;
}

// A row of the staff sheet: the name, the staff code below it, a check on
// the chosen one.
class StaffOption : public Tappable {
public:
    StaffOption(const Staff &s, bool chosen, QWidget *parent = nullptr) : Tappable(parent), chosen_(chosen)
    {
        setObjectName(QStringLiteral("StaffOption"));
        setText(s.fullName);
        setCheckable(true);
        setChecked(chosen);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(16, 11, 16, 11);
        l->setSpacing(10);
        auto *col = new QVBoxLayout;
        col->setSpacing(2);
        col->addWidget(line(s.fullName, T::body(ColorRole::ink)));
        if (!s.staffId.isEmpty())
            col->addWidget(line(s.staffId, T::small(ColorRole::muted)));
        l->addLayout(col, 1);
        if (chosen)
            l->addWidget(new IlvIcon(Icon::tick, 15, ColorRole::ink), 0, Qt::AlignVCenter);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (hovered() || isDown())
            p.fillRect(rect(), BrandContext::brand(this).sunken);
        paintFocusRing(p, QRectF(rect()), 6);
    }

private:
    bool chosen_;
};

// The staff sheet's list: as tall as its rows, scrolling beyond the sheet.
// Only the rows near the visible part are made, so a list of thousands opens
// at once.
class StaffSheet : public QScrollArea {
public:
    StaffSheet(const QList<Staff> &staff, const QString &chosen)
    {
        setObjectName(QStringLiteral("StaffSheet"));
        auto *rows = new QWidget;
        auto *l = new QVBoxLayout(rows);
        l->setContentsMargins(0, 8, 0, 8);
        l->setSpacing(0);
        // A row is one of two heights, with or without its staff code.
        const auto heightOf = [](bool withCode) {
            Staff probe;
            probe.fullName = QStringLiteral("A");
            probe.staffId = withCode ? QStringLiteral("A") : QString();
            return StaffOption(probe, false).sizeHint().height();
        };
        const int withCode = heightOf(true);
        const int withoutCode = heightOf(false);
        list_ = new LazyColumn(0);
        list_->setItems(
            int(staff.size()),
            [staff, withCode, withoutCode](int i, int) {
                return staff.at(i).staffId.isEmpty() ? withoutCode : withCode;
            },
            [staff, chosen](int i) -> QWidget * {
                const Staff &s = staff.at(i);
                auto *row = new StaffOption(s, s.id == chosen);
                connect(row, &QAbstractButton::clicked, row, [row, id = s.id] { answerOverlay(row, id); });
                return row;
            });
        // Rows join the Tab order in the list's order, wherever they are made.
        connect(list_, &LazyArea::madeChanged, this, [this] {
            const QList<QWidget *> made = list_->madeItems();
            for (qsizetype i = 1; i < made.size(); ++i)
                setTabOrder(made[i - 1], made[i]);
        });
        l->addWidget(list_);
        l->addStretch();
        setWidget(rows);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        rows->setAutoFillBackground(false);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override
    {
        const int h = widget()->sizeHint().height();
        return {widget()->sizeHint().width(), qMax(h, 40)};
    }

private:
    LazyColumn *list_;
};

} // namespace

// StaffPick

StaffPick::StaffPick(const QString &title, const QString &chosen, const QList<Staff> &staff, QWidget *parent)
    : Tappable(parent), title_(title), chosen_(chosen), staff_(staff)
{
    setObjectName(QStringLiteral("StaffPick"));
    setText(title);
    setAccessibleDescription(shownText());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &StaffPick::_open);
}

void StaffPick::setChosen(const QString &id)
{
    chosen_ = id;
    setAccessibleDescription(shownText());
    update();
}

QString StaffPick::shownText() const
{
    for (const Staff &s : staff_)
        if (s.id == chosen_)
            return s.fullName;
    return title_;
}

QSize StaffPick::sizeHint() const { return {200, lineHeightOf(T::body(ColorRole::ink)) + 2 * 11 + 2}; }
QSize StaffPick::minimumSizeHint() const { return {80, sizeHint().height()}; }

void StaffPick::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    const QRectF box(rect());
    paintBox(p, box, 8, b.sunken, b.line);
    bool matched = false;
    for (const Staff &s : staff_)
        matched = matched || s.id == chosen_;
    const QRectF text = box.adjusted(12, 0, -12 - 14 - 8, 0);
    paintTextLine(p, text, shownText(), T::body(matched ? ColorRole::ink : ColorRole::muted), b);
    paintIcon(p, Icon::chevronDown, QRectF(box.right() - 12 - 14, box.center().y() - 7, 14, 14), b.muted);
    paintFocusRing(p, box, 8);
}

void StaffPick::_open()
{
    showSheet<QString>(this, new StaffSheet(staff_, chosen_), [this](std::optional<QString> id) {
        if (id)
            Q_EMIT changed(*id);
    });
}

// ReassignForm

class ReassignForm::DayField : public Tappable {
public:
    DayField()
    {
        setObjectName(QStringLiteral("FromDate"));
        setText(QStringLiteral("From date"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setDay(const QString &day)
    {
        day_ = day;
        setAccessibleDescription(shown());
        update();
    }
    QString shown() const { return day_.isEmpty() ? QStringLiteral("From date") : prettyDay(day_); }
    QSize sizeHint() const override { return {140, lineHeightOf(T::body(ColorRole::ink)) + 2 * 11 + 2}; }
    QSize minimumSizeHint() const override { return {80, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &b = BrandContext::brand(this);
        const QRectF box(rect());
        paintBox(p, box, 8, b.sunken, b.line);
        paintIcon(p, Icon::calendar, QRectF(box.left() + 12, box.center().y() - 7, 14, 14), b.muted);
        paintTextLine(p, box.adjusted(12 + 14 + 8, 0, -10, 0), shown(),
                      T::body(day_.isEmpty() ? ColorRole::muted : ColorRole::ink), b);
        paintFocusRing(p, box, 8);
    }

private:
    QString day_;
};

// HandoverDesk

void HandoverDesk::mark(const QString &seatId)
{
    keys_.mark(seatId);
    Q_EMIT changed();
}

void HandoverDesk::unmark(const QString &seatId)
{
    keys_.unmark(seatId);
    Q_EMIT changed();
}

// ReassignForm

ReassignForm::ReassignForm(const Seat &seat, const QList<Staff> &candidates, const QString &from, const QString &to,
                           std::function<void()> cancel, std::function<void(const Handover &)> done, HandoverDesk *desk,
                           QWidget *parent)
    : QWidget(parent), seat_(seat), from_(from), to_(to), cancel_(std::move(cancel)), done_(std::move(done)),
      desk_(desk)
{
    setObjectName(QStringLiteral("ReassignForm"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(12, 12, 12, 12);
    l->setSpacing(8);
    l->addWidget(new TextLabel(QStringLiteral("Everything from the start date on moves to the new teacher."),
                               T::small(ColorRole::muted)));
    pick_ = new StaffPick(QStringLiteral("Taking over"), staffId_, candidates);
    connect(pick_, &StaffPick::changed, this, [this](const QString &id) {
        staffId_ = id;
        pick_->setChosen(id);
    });
    l->addWidget(pick_);
    auto *halves = new QHBoxLayout;
    halves->setSpacing(8);
    day_ = new DayField;
    connect(day_, &QAbstractButton::clicked, this, &ReassignForm::_pickFrom);
    halves->addWidget(day_, 1);
    reason_ = new Input(QStringLiteral("Reason"));
    reason_->setAccessibleName(QStringLiteral("Reason"));
    reason_->setText(QStringLiteral("Resigned"));
    day_->setFixedHeight(reason_->sizeHint().height());
    pick_->setFixedHeight(reason_->sizeHint().height());
    halves->addWidget(reason_, 1);
    l->addLayout(halves);
    errorText_ = new TextLabel(QString(), T::small(ColorRole::ink));
    errorText_->setObjectName(QStringLiteral("ReassignError"));
    errorText_->hide();
    l->addWidget(errorText_);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch();
    auto *cancelButton = new Button(QStringLiteral("Cancel"), Button::Text);
    connect(cancelButton, &QAbstractButton::clicked, this, [this] {
        if (cancel_)
            cancel_();
    });
    actions->addWidget(cancelButton);
    go_ = new Button(QStringLiteral("REASSIGN"), Button::Filled);
    connect(go_, &QAbstractButton::clicked, this, &ReassignForm::_go);
    actions->addWidget(go_);
    l->addLayout(actions);
    connect(reason_, &QLineEdit::returnPressed, this, &ReassignForm::_go);
    if (desk_)
        connect(desk_, &HandoverDesk::changed, this, &ReassignForm::_refresh);
    _refresh();
}

void ReassignForm::setStartDate(const QString &day)
{
    start_ = day;
    day_->setDay(day);
}

QWidget *ReassignForm::firstField() const { return pick_; }

QDate ReassignForm::firstDay() const
{
    if (const auto d = parseSeatDay(from_))
        return *d;
    return Clock::now().date();
}

QDate ReassignForm::lastDay() const
{
    if (const auto d = parseSeatDay(to_))
        return *d;
    return QDate(Clock::now().date().year() + 1, 1, 1);
}

void ReassignForm::_pickFrom()
{
    // The picker orders its bounds itself, so a session that ends before it
    // starts still offers a usable range.
    const QDate first = firstDay();
    run(this, form::pickDate(this, first, first, lastDay()), [this](Outcome<std::optional<QDate>> r) {
        if (r.ok() && r.value())
            setStartDate(form::ymd(*r.value()));
    });
}

void ReassignForm::_go()
{
    // One handover of a seat at a time: a press while it runs sends nothing.
    if (!desk_ || isBusy())
        return;
    if (staffId_.isEmpty() || start_.isEmpty()) {
        error_ = QStringLiteral("Pick the teacher taking over and the date they start.");
        _refresh();
        return;
    }
    error_.reset();
    desk_->mark(seat_.id);
    // Bound to the desk: a handover that succeeds after Cancel removed the
    // form still reaches the row, and the seat is busy until it ends.
    HandoverDesk *desk = desk_;
    run(desk, lookup<BatchService>(this).handover(seat_.id, staffId_, start_, reason_->text().trimmed()),
        [desk, id = seat_.id, self = QPointer<ReassignForm>(this), done = done_](Outcome<Handover> r) {
            if (r.ok()) {
                // The done action removes the form before the seat is free.
                if (done)
                    done(r.value());
                desk->unmark(id);
                return;
            }
            if (self) {
                if (const auto api = r.api())
                    self->error_ = api->message();
                else
                    self->error_ = r.description();
            }
            desk->unmark(id);
        });
}

void ReassignForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    paintBox(p, QRectF(rect()), 8, b.surface, b.line);
}

void ReassignForm::_refresh()
{
    errorText_->setVisible(error_.has_value());
    errorText_->setText(error_.value_or(QString()));
    const bool busy = isBusy();
    const QString label = busy ? QStringLiteral("REASSIGNING\u2026") : QStringLiteral("REASSIGN");
    go_->setText(label);
    go_->setAccessibleName(label);
    go_->setAvailable(!busy);
}

// SeatRow

QString SeatRow::changesText(const Seat &seat)
{
    const qsizetype k = seat.holders.size() - 1;
    if (k < 1)
        return {};
    return QString::number(k) + (k == 1 ? QStringLiteral(" change") : QStringLiteral(" changes"));
}

SeatRow::SeatRow(const Seat &seat, const QList<Staff> &staff, const QString &from, const QString &to,
                 HandedOver handedOver, HandoverDesk *desk, QWidget *parent)
    : QWidget(parent), seat_(seat), staff_(staff), from_(from), to_(to), handedOver_(std::move(handedOver)), desk_(desk)
{
    setObjectName(QStringLiteral("SeatRow"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(1, 1, 1, 1);
    l->setSpacing(0);
    header_ = new TapArea(seat.seatId);
    headerContent_ = new QVBoxLayout(header_);
    headerContent_->setContentsMargins(11, 10, 11, 10);
    connect(header_, &QAbstractButton::clicked, this, [this] {
        open_ = !open_;
        _setReassigning(false);
        body_->setVisible(open_);
        if (chevron_)
            chevron_->setOpen(open_);
    });
    l->addWidget(header_);

    body_ = new QWidget;
    auto *bl = new QVBoxLayout(body_);
    bl->setContentsMargins(12, 0, 12, 12);
    bl->setSpacing(6);
    bl->addWidget(new TextLabel(QStringLiteral("HELD BY"), T::label(ColorRole::muted, 9.5)));
    holders_ = new QVBoxLayout;
    holders_->setSpacing(6);
    bl->addLayout(holders_);
    formSlot_ = new QVBoxLayout;
    formSlot_->setContentsMargins(0, 4, 0, 0);
    bl->addLayout(formSlot_);
    auto *br = new QHBoxLayout;
    br->addStretch();
    reassign_ = new Button(QStringLiteral("Reassign this seat"), Button::Text);
    connect(reassign_, &QAbstractButton::clicked, this, [this] { _setReassigning(true); });
    br->addWidget(reassign_);
    bl->addLayout(br);
    body_->hide();
    l->addWidget(body_);

    _header();
    _body();
}

void SeatRow::setSeat(const Seat &seat, const QList<Staff> &staff, const QString &from, const QString &to)
{
    seat_ = seat;
    staff_ = staff;
    from_ = from;
    to_ = to;
    header_->setText(seat.seatId);
    _header();
    _body();
}

void SeatRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    paintBox(p, QRectF(rect()), 8, b.surface, b.line);
}

void SeatRow::_header()
{
    removeAll(headerContent_);
    chevron_ = nullptr;
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new CodeChip(seat_.seatId), 0, Qt::AlignVCenter);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    auto *name =
        line(seat_.current ? seat_.current->name : QStringLiteral("Vacant"), T::body(ColorRole::ink).withWeight(600));
    name->setObjectName(QStringLiteral("SeatHolderName"));
    col->addWidget(name);
    if (seat_.current) {
        auto *since = line(QStringLiteral("since ") + prettyDay(seat_.current->from), T::small(ColorRole::muted));
        since->setObjectName(QStringLiteral("SeatSince"));
        col->addWidget(since);
    }
    row->addLayout(col, 1);
    const QString changes = changesText(seat_);
    if (!changes.isEmpty())
        row->addWidget(new Tag(changes, TagTone::outline), 0, Qt::AlignVCenter);
    chevron_ = new IlvChevron(open_, 16);
    row->addWidget(chevron_, 0, Qt::AlignVCenter);
    headerContent_->addLayout(row);
}

void SeatRow::_body()
{
    removeAll(holders_);
    for (const SeatHolder &h : seat_.holders)
        holders_->addWidget(holderRow(h));
    reassign_->setVisible(!form_);
}

void SeatRow::_setReassigning(bool on)
{
    if (on == (form_ != nullptr))
        return;
    // The focused control goes: the focus moves into the form, or back to
    // the button that opens it.
    const QWidget *focus = QApplication::focusWidget();
    const bool focused = focus && (focus == reassign_ || (form_ && form_->isAncestorOf(focus)));
    if (!on) {
        formSlot_->removeWidget(form_);
        form_->hide();
        form_->deleteLater();
        form_ = nullptr;
    } else {
        QList<Staff> candidates;
        const QString holder = seat_.current ? seat_.current->staff : QString();
        for (const Staff &s : staff_)
            if (!seat_.current || s.id != holder)
                candidates << s;
        form_ = new ReassignForm(
            seat_, candidates, from_, to_, [this] { _setReassigning(false); },
            [row = QPointer<SeatRow>(this), handedOver = handedOver_, code = seat_.seatId](const Handover &h) {
                // The call outlives the row when the card closes meanwhile;
                // the card, which holds the desk the call is bound to, still
                // hears of it.
                if (row)
                    row->_setReassigning(false);
                if (handedOver)
                    handedOver(code, h);
            },
            desk_);
        formSlot_->addWidget(form_);
        // In the Tab order where the button was, not at the window's end.
        QWidget::setTabOrder(reassign_, form_);
    }
    reassign_->setVisible(!form_);
    if (!focused)
        return;
    if (form_) {
        // Once the form shows.
        QMetaObject::invokeMethod(
            form_,
            [form = form_] {
                if (form->firstField()->isVisible())
                    form->firstField()->setFocus(Qt::ShortcutFocusReason);
            },
            Qt::QueuedConnection);
    } else {
        reassign_->setFocus(Qt::ShortcutFocusReason);
    }
}

// TrainersCard

namespace {

// Seats first, then the teaching staff; a failed staff read is no staff.
QCoro::Task<TrainersCard::Load> loadSeats(BatchService *batch, StaffService *people, QString year)
{
    // The caller's abort token, for the read sent after the first.
    const std::shared_ptr<AbortToken> token = AbortScope::current();
    TrainersCard::Load out;
    bool seatsFailed = false;
    try {
        out.seats = co_await batch->seats(year);
    } catch (...) {
        seatsFailed = true;
    }
    if (seatsFailed)
        co_return out;
    try {
        const QList<Staff> all =
            co_await AbortScope::within(token, [&] { return people->list(QStringLiteral("active")); });
        for (const Staff &s : all)
            if (s.employeeType == QLatin1String("teaching"))
                out.staff << s;
    } catch (...) {
        out.staff.clear();
    }
    co_return out;
}

} // namespace

TrainersCard::TrainersCard(const QString &year, int cardNumber, QWidget *parent)
    : CollapseCard(QStringLiteral("Trainers"), {.subtitle = QStringLiteral("Loading\u2026"), .index = cardNumber},
                   nullptr, parent),
      year_(year)
{
    setObjectName(QStringLiteral("TrainersCard"));
    desk_ = new HandoverDesk(this);
    content_ = new QWidget;
    auto *l = new QVBoxLayout(content_);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    note_ = new QVBoxLayout;
    note_->setContentsMargins(0, 0, 0, 0);
    l->addLayout(note_);
    list_ = new QVBoxLayout;
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(8);
    l->addLayout(list_);
    idle_ = new TextLabel(QString(), T::small(ColorRole::muted));
    idle_->setObjectName(QStringLiteral("IdleLine"));
    idle_->hide();
    l->addWidget(idle_);
    setChild(content_);
    connect(this, &CollapseCard::toggled, this, [this] { _rows(); });
    _redraw();
    _load();
}

int TrainersCard::idleCount() const
{
    QSet<QString> held;
    if (seats_)
        for (const Seat &s : seats_->seats)
            if (s.current)
                held.insert(s.current->staff);
    int n = 0;
    for (const Staff &s : staff_)
        if (!held.contains(s.id))
            ++n;
    return n;
}

void TrainersCard::_load()
{
    BatchService *batch = &lookup<BatchService>(this);
    StaffService *people = &lookup<StaffService>(this);
    // Latest wins: the reload after a later handover supersedes this one.
    load_.start([batch, people, year = year_] { return loadSeats(batch, people, year); },
                [this](Outcome<Load> r) {
                    if (!r.ok())
                        return;
                    Load &got = r.value();
                    if (!got.seats) {
                        seats_ = SeatData{};
                    } else {
                        seats_ = std::move(got.seats);
                        staff_ = std::move(got.staff);
                    }
                    loaded_ = true;
                    _redraw();
                });
}

void TrainersCard::_handedOver(const QString &seatCode, const Handover &h)
{
    showMessage(this, seatCode + QStringLiteral(" \u2192 ") + h.name + QStringLiteral(" from ") + prettyDay(h.from) +
                          QStringLiteral(". ") + QString::number(h.periods) +
                          QStringLiteral(" period(s) re-assigned."));
    _load();
}

void TrainersCard::_redraw()
{
    const qsizetype seatCount = seats_ ? seats_->seats.size() : 0;
    if (!loaded_) {
        setSubtitle(QStringLiteral("Loading\u2026"));
        setBadge({});
    } else {
        setSubtitle(QString::number(seatCount) +
                    (seatCount == 1 ? QStringLiteral(" academic teacher") : QStringLiteral(" academic teachers")) +
                    QStringLiteral(" \u00b7 ") + QString::number(staff_.size()) + QStringLiteral(" teaching staff"));
        setBadge(seatCount > 0 ? qint64(seatCount) : qint64(staff_.size()));
    }
    removeAll(note_);
    if (!loaded_)
        note_->addWidget(new Spinner, 0, Qt::AlignHCenter);
    else if (staff_.isEmpty())
        note_->addWidget(
            new EmptyNote(QStringLiteral("No teaching staff yet \u2014 add them under Trainers & staff.")));
    else if (seatCount == 0)
        note_->addWidget(new EmptyNote(QStringLiteral("No academic teachers for ") + year_ +
                                       QStringLiteral(" yet \u2014 run Auto generate and they're minted from the "
                                                      "assignment.")));
    const int idle = idleCount();
    const bool rows = loaded_ && !staff_.isEmpty() && seatCount > 0;
    idle_->setVisible(rows && idle > 0);
    idle_->setText(
        QString::number(idle) +
        QStringLiteral(" teaching staff hold no seat this year \u2014 the generator didn't give them periods."));
    _rows();
}

void TrainersCard::_rows()
{
    const bool shown = isOpen() && loaded_ && !staff_.isEmpty() && seats_ && !seats_->seats.isEmpty();
    const QList<Seat> seats = shown ? seats_->seats : QList<Seat>();
    // Rows follow their place in the list: an open row stays open and shows
    // the seat now at its place.
    while (rows_.size() > seats.size()) {
        SeatRow *row = rows_.takeLast();
        list_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    for (qsizetype i = 0; i < seats.size(); ++i) {
        if (i < rows_.size()) {
            rows_[i]->setSeat(seats[i], staff_, seats_->from, seats_->to);
        } else {
            auto *row = new SeatRow(
                seats[i], staff_, seats_->from, seats_->to,
                [this](const QString &code, const Handover &h) { _handedOver(code, h); }, desk_);
            list_->addWidget(row);
            rows_ << row;
        }
    }
}

} // namespace ilv
