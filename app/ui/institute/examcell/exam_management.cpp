#include "ui/institute/examcell/exam_management.h"

#include "ui/widgets/header_button.h"
#include "ui/widgets/accessible.h"

#include "core/async.h"
#include "core/clock.h"
#include "state/exam_controller.h"
#include "theme/spacing.h"
#include "ui/institute/examcell/exam_detail_page.h"
#include "ui/institute/syllabus/add_row.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/column.h"
#include "ui/widgets/common.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/lazy_area.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/editor_pane.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sliced_column.h"
#include "ui/widgets/text_functions.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace ilv {

QDate firstExamDay() { return QDate(2015, 1, 1); }

QDate lastExamDay(const QDate &today) { return QDate(today.year() + 3, 1, 1); }

QDate initialExamDay(const QString &date, const QDate &today)
{
    QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = today;
    return std::clamp(d, firstExamDay(), lastExamDay(today));
}

QString examDayText(const QDate &d)
{
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

namespace {

// Marks a control so that the focus finds it again after a redraw.
template <typename W> W *focusKey(W *w, const QString &key)
{
    setPlaceKey(w, key);
    return w;
}

// The date chip: "SET DATE" on the surface, or the date on the accent; a
// small spinner while the exam's date is being set.
const ChipStyle kDateUnset{.idle = {ColorRole::surface, ColorRole::line, ColorRole::muted},
                           .padX = 9,
                           .height = 28,
                           .text = T::label(ColorRole::muted, TextSize::chipSmall),
                           .align = Qt::AlignLeft,
                           .icon = 13};
const ChipStyle kDateSet = [] {
    ChipStyle s = kDateUnset;
    s.idle = s.selected;
    return s;
}();

Chip *makeDateChip(const QString &date, bool busy)
{
    auto *c = new Chip(date.isEmpty() ? QStringLiteral("SET DATE") : prettyDate(date),
                       date.isEmpty() ? kDateUnset : kDateSet);
    c->setObjectName(QStringLiteral("ExamDateChip"));
    c->setIcon(Icon::calendar);
    c->setBusy(busy);
    c->setAccessibleDescription(busy ? QStringLiteral("busy") : QString());
    return c;
}

// The trash of a row: the bin, or a small spinner while the exam is being
// removed (then disabled).
IconButton *trashButton(const QString &name, bool busy)
{
    auto *trash = new IconButton(Icon::bin, QStringLiteral("Remove ") + name,
                                 {.size = 16, .color = ColorRole::muted, .side = 30, .radius = Radius::control});
    trash->setObjectName(QStringLiteral("ExamTrash"));
    trash->setBusy(busy);
    trash->setAccessibleDescription(busy ? QStringLiteral("busy") : QString());
    return trash;
}

} // namespace

// ExamRow

QString ExamRow::taggedText(qint64 count)
{
    return plural(count, QStringLiteral("chapter")) + QStringLiteral(" tagged");
}

ExamRow::ExamRow(ExamController &controller, const QString &year, const QString &grade, const Exam &exam,
                 QWidget *parent)
    : Tappable(parent), c_(&controller), year_(year), grade_(grade), exam_(exam)
{
    setObjectName(QStringLiteral("ExamRow"));
    setText(exam.name);
    focusKey(this, QStringLiteral("row:") + exam.id);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(12, 9, 8, 9);
    l->setSpacing(Space::sm);
    auto *texts = new QWidget;
    texts->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *tl = column(texts, {}, 3);
    // The name wraps in full, however long.
    auto *name = new TextLabel(exam.name, T::body(ColorRole::ink).withWeight(600));
    name->setObjectName(QStringLiteral("ExamName"));
    tl->addWidget(name);
    auto *count = new TextLabel(taggedText(exam.chapterCount()), T::mono(ColorRole::muted, TextSize::meta));
    count->setObjectName(QStringLiteral("ExamTagged"));
    // Beside the date chip a narrow row has little room: the count wraps
    // rather than being cut.
    count->setMaxLines(2);
    tl->addWidget(count);
    l->addWidget(texts, 1);

    const bool dateBusy = controller.isBusy(ExamController::dateKey(exam.id));
    date_ = focusKey(makeDateChip(exam.date, dateBusy), QStringLiteral("date:") + exam.id);
    date_->setAccessibleName(date_->text() + QStringLiteral(", ") + exam.name); // one chip per exam
    connect(date_, &QAbstractButton::clicked, this, [this, dateBusy] {
        if (!dateBusy)
            _pickDate();
    });
    l->addWidget(date_, 0, Qt::AlignVCenter);

    trash_ = focusKey(trashButton(exam.name, controller.isBusy(ExamController::examKey(exam.id))),
                      QStringLiteral("exam:") + exam.id);
    connect(trash_, &QAbstractButton::clicked, this, [this] {
        if (c_)
            within(c_).run(c_->removeExam(year_, grade_, exam_.id), [](Outcome<void>) {});
    });
    l->addWidget(trash_, 0, Qt::AlignVCenter);

    auto *chevron = new IlvIcon(Icon::chevronRight, 15, ColorRole::muted);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(chevron, 0, Qt::AlignVCenter);

    connect(this, &QAbstractButton::clicked, this, &ExamRow::_open);
}

QSize ExamRow::sizeHint() const { return layout()->sizeHint(); }
QSize ExamRow::minimumSizeHint() const { return layout()->minimumSize(); }

void ExamRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    paintBox(p, QRectF(rect()), Radius::box, (hovered() || isDown()) ? b.sunken : b.surface, b.line);
    paintFocusRing(p, QRectF(rect()), Radius::box);
}

void ExamRow::_open()
{
    if (c_)
        nav::show(this, new ExamDetailPage(*c_, year_, grade_, exam_.id));
}

void ExamRow::_pickDate()
{
    const QDate today = Clock::now().date();
    QWidget *sheet = datePickerSheet(exam_.name + QStringLiteral(" \u2014 date"), initialExamDay(exam_.date, today),
                                     firstExamDay(), lastExamDay(today));
    // The row may be redrawn away while the sheet is open: the answer goes
    // to the holder with what was known when the sheet opened.
    QPointer<ExamController> c = c_;
    showSheet<QDate>(this, sheet, [c, year = year_, grade = grade_, id = exam_.id](std::optional<QDate> day) {
        if (!day || !c)
            return;
        within(c).run(c->setDate(year, grade, id, examDayText(*day)), [](Outcome<void>) {});
    });
}

// ExamManagement

ExamManagement::ExamManagement(ExamController &controller, QWidget *parent) : QWidget(parent), c_(controller)
{
    setObjectName(QStringLiteral("ExamManagement"));
    auto *l = column(this, {}, 0);
    pane_ = new EditorPane;
    pane_->message()->setObjectName(QStringLiteral("ExamCellError"));
    list_ = pane_->column();
    listLayout_ = pane_->layout();
    scroll_ = pane_->scroll();
    l->addWidget(pane_);
    connect(&c_, &ExamController::changed, this, &ExamManagement::_refresh);
    _refresh();
}

ExamManagement::~ExamManagement() = default;

void ExamManagement::_refresh()
{
    const bool waiting = !c_.years().has_value();
    // A failure, or in its place the note that a lost answer's change went through.
    const std::optional<QString> &error = c_.error() ? c_.error() : c_.notice();
    if (error) {
        pane_->message()->setStrong(c_.error().has_value());
        pane_->message()->setIcon(c_.error() ? Icon::warning : Icon::tickCircle);
    }
    if (waiting) {
        pane_->showState();
    } else {
        pane_->showContent(error);
        _rebuild();
    }
    // A row whose addition is under way says so and sends nothing more.
    rows_.each([this](const QString &key, AddRow *row) {
        const QStringList of = key.split(QChar(0));
        row->setBusy(c_.isBusy(ExamController::addExamKey(of.value(0), of.value(1))));
    });
}

AddRow *ExamManagement::_addRow(const QString &year, const QString &grade)
{
    const QString key = year + QChar(0) + grade;
    return rows_.row(key, [&] {
        QPointer<ExamController> c = &c_;
        auto made = std::make_shared<QPointer<AddRow>>();
        // The name stays in the field until the service has taken it: a
        // refused addition leaves it there to mend.
        auto *row = new AddRow(
            QStringLiteral("Exam name (e.g. Unit Test 1)"),
            [c, year, grade, made](const QString &name) {
                if (c)
                    within(c).run(c->addExam(year, grade, name), [c, made, name](Outcome<void>) {
                        if (c && !c->error() && *made && (*made)->text() == name)
                            (*made)->clearText();
                    });
            },
            true);
        row->setClearsOnAdd(false);
        row->setBusy(c_.isBusy(ExamController::addExamKey(year, grade)));
        *made = row;
        row->field()->setText(drafts_.take(key));
        // One row per grade of each year: named after both.
        const QString of = grade + QStringLiteral(", ") + year;
        row->setNames(QStringLiteral("Exam name, ") + of, QStringLiteral("Add exam to ") + of);
        return row;
    });
}

namespace {

// Where the focus goes when `id` was focused: its own place in `now`, else
// the first exam after it in `before` that is still there, else the last
// one before it; -1 when none is left.
int neighbourOf(const QString &id, const QStringList &before, const QStringList &now)
{
    if (const qsizetype at = now.indexOf(id); at >= 0)
        return int(at);
    const qsizetype was = before.indexOf(id);
    if (was < 0)
        return -1;
    for (qsizetype i = was + 1; i < before.size(); ++i)
        if (const qsizetype at = now.indexOf(before.at(i)); at >= 0)
            return int(at);
    for (qsizetype i = was - 1; i >= 0; --i)
        if (const qsizetype at = now.indexOf(before.at(i)); at >= 0)
            return int(at);
    return -1;
}

} // namespace

// The heights of exam rows without making them: a row is as high as its
// name's lines at the row's width. For each date chip width and count text,
// the name's room is measured once per row width, and the height of a row
// of so many lines once per line count, on rows that are never shown.
class ExamHeights {
public:
    explicit ExamHeights(ExamController &c) : c_(c) {}

    int height(const Exam &e, int width)
    {
        auto chip = chips_.find(e.date);
        if (chip == chips_.end())
            chip = chips_.insert(e.date, std::unique_ptr<Chip>(makeDateChip(e.date, false))->sizeHint().width());
        Shape &s = shapes_[QString::number(chip.value()) + QChar(0) + ExamRow::taggedText(e.chapterCount())];
        if (s.width != width) {
            s.width = width;
            s.heights.clear();
            probe_ = e;
            probe_.name = QStringLiteral("x");
            ExamRow one(c_, QString(), QString(), probe_);
            auto *name = one.findChild<TextLabel *>(QStringLiteral("ExamName"));
            // Hidden widgets get no resize events: each layout down to the
            // name's is set by hand.
            one.resize(width, one.heightForWidth(width));
            one.layout()->activate();
            name->parentWidget()->layout()->activate();
            s.room = name->width();
            s.font = name->textStyle().font();
            s.metrics = QFontMetricsF(s.font);
        }
        int lines = 1;
        if (e.name.contains(QLatin1Char('\n')) || lineAdvance(s.metrics, e.name) > s.room)
            lines = std::max(1, int(layoutText(e.name, s.font, s.room, 0, true).size()));
        auto h = s.heights.find(lines);
        if (h == s.heights.end()) {
            probe_ = e;
            probe_.name = QStringList(lines, QStringLiteral("x")).join(QLatin1Char('\n'));
            h = s.heights.insert(lines, ExamRow(c_, QString(), QString(), probe_).heightForWidth(width));
        }
        return h.value();
    }

private:
    struct Shape {
        int width = -1;
        int room = 0;
        QFont font;
        QFontMetricsF metrics{QFont()};
        QHash<int, int> heights;
    };
    ExamController &c_;
    Exam probe_;
    QHash<QString, int> chips_;
    QHash<QString, Shape> shapes_;
};

// What a grade's card shows around its rows (its name, open or closed,
// whether it has exams), and what each exam's row shows, so that a redraw
// that changes none of it keeps the card, its rows and their heights, and
// one that only adds exams adds their rows to it.
ExamManagement::GradeShape ExamManagement::_gradeShape(const QString &year, const ExamGrade &grade) const
{
    const QString key = year + QChar(0) + grade.name;
    const bool open = openGrades_.contains(key);
    GradeShape shape;
    shape.frame = key.toUtf8().toHex() + (open ? ",o," : ",c,") + (grade.exams.isEmpty() ? "e" : "n");
    if (!open)
        shape.frame += ',' + QByteArray::number(grade.exams.size());
    else
        for (const Exam &e : grade.exams) {
            QByteArray x = e.id.toUtf8().toHex() + ',' + e.name.toUtf8().toHex() + ',' + e.date.toUtf8() + ',' +
                           QByteArray::number(e.chapterCount());
            if (c_.isBusy(ExamController::dateKey(e.id)))
                x += ",d";
            if (c_.isBusy(ExamController::examKey(e.id)))
                x += ",x";
            shape.exams << x;
        }
    return shape;
}

QWidget *ExamManagement::_gradeCard(const QString &year, const ExamGrade &grade)
{
    const QString key = year + QChar(0) + grade.name;
    GradeShape shape = _gradeShape(year, grade);
    if (const auto kept = gradeCards_.find(key);
        kept != gradeCards_.end() && kept->card && kept->shape.frame == shape.frame) {
        if (kept->shape.exams == shape.exams)
            return kept->card;
        // Exams added and nothing else changed: their rows go in.
        const QList<QByteArray> &was = kept->shape.exams;
        const QList<QByteArray> &now = shape.exams;
        const qsizetype common = std::min(was.size(), now.size());
        qsizetype head = 0;
        while (head < common && was[head] == now[head])
            ++head;
        qsizetype tail = 0;
        while (tail < common - head && was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
            ++tail;
        if (kept->rows && kept->count && kept->exams && head + tail == was.size() && now.size() > was.size()) {
            *kept->exams = grade.exams;
            QStringList ids;
            ids.reserve(grade.exams.size());
            for (const Exam &e : grade.exams)
                ids << e.id;
            shownExams_.insert(key, ids);
            kept->count->setText(QString::number(grade.exams.size()));
            const int added = int(now.size() - was.size());
            kept->shape = std::move(shape);
            kept->rows->insertItems(int(head), added);
            return kept->card;
        }
    }
    const bool open = openGrades_.contains(key);
    auto *card = new Card;
    card->setObjectName(QStringLiteral("ExamGradeCard"));
    card->setFill(ColorRole::sunken);
    auto *cl = column(card, {}, 0);
    const QString title = gradeTitle(grade.name);
    auto *count = new Tag(QString::number(grade.exams.size()), TagTone::quiet);
    auto *header = focusKey(cardHeader(title, T::title(ColorRole::ink).withSize(TextSize::cardTitle), count, open),
                            QStringLiteral("grade:") + key);
    connect(header, &QAbstractButton::clicked, this, [this, key] {
        if (!openGrades_.remove(key))
            openGrades_.insert(key);
        _rebuild();
    });
    cl->addWidget(header);
    GradeCard kept{{}, card, count, nullptr, nullptr};
    if (open) {
        cl->addWidget(new Rule);
        auto *inner = new QWidget;
        auto *il = column(inner, {Space::m, Space::sm, Space::m, Space::m}, Space::xs);
        if (grade.exams.isEmpty()) {
            il->addWidget(new TextLabel(QStringLiteral("No exams yet."), T::small(ColorRole::muted)));
        } else {
            kept.exams = std::make_shared<QList<Exam>>(grade.exams);
            kept.rows = _examRows(year, grade, kept.exams, header);
            il->addWidget(kept.rows);
        }
        il->addSpacing(Space::xs);
        il->addWidget(new TextLabel(QStringLiteral("ADD EXAM"), T::label(ColorRole::muted, TextSize::caption)));
        il->addWidget(_addRow(year, grade.name));
        cl->addWidget(inner);
    }
    kept.shape = std::move(shape);
    gradeCards_.insert(key, std::move(kept));
    return card;
}

// The exams of a grade, each row made only near the screen; the rows made
// are reached by Tab after the grade's header, in order, before its add row.
LazyColumn *ExamManagement::_examRows(const QString &year, const ExamGrade &grade,
                                      const std::shared_ptr<QList<Exam>> &exams, QWidget *header)
{
    auto *rows = new LazyColumn(6);
    rows->setObjectName(QStringLiteral("ExamRows"));
    if (!heights_)
        heights_ = std::make_shared<ExamHeights>(c_);
    const QString key = year + QChar(0) + grade.name;
    QStringList ids;
    ids.reserve(grade.exams.size());
    for (const Exam &e : grade.exams)
        ids << e.id;
    const QStringList before = shownExams_.value(key);
    shownExams_.insert(key, ids);
    rows->setItems(
        int(exams->size()),
        [heights = heights_, exams](int i, int width) { return heights->height(exams->at(i), width); },
        [this, year, name = grade.name, exams](int i) -> QWidget * {
            return new ExamRow(c_, year, name, exams->at(i));
        });
    QPointer<QWidget> first = header;
    QPointer<AddRow> after = _addRow(year, grade.name);
    connect(rows, &LazyArea::madeChanged, rows, [rows, first, after] {
        if (!first)
            return;
        QWidget *prev = first;
        const auto chain = [&prev](QWidget *w) {
            QWidget::setTabOrder(prev, w);
            prev = w;
        };
        for (QWidget *made : rows->madeItems()) {
            auto *row = static_cast<ExamRow *>(made);
            chain(row);
            chain(row->dateChip());
            chain(row->trash());
        }
        if (after) {
            chain(after->field());
            chain(after->button());
        }
    });
    if (key == focusGrade_)
        if (const int at = neighbourOf(focusExam_, before, ids); at >= 0) {
            rows->setPinned(at); // kept while the rows settle; made once in the window
            focusRows_ = rows;
            focusAt_ = at;
        }
    return rows;
}

QWidget *ExamManagement::_yearCard(const ExamYear &year)
{
    const bool open = openYears_.contains(year.year);
    auto *card = new Card;
    card->setObjectName(QStringLiteral("ExamYearCard"));
    auto *cl = column(card, {}, 0);
    auto *count =
        new TextLabel(plural(year.examCount(), QStringLiteral("exam")), T::mono(ColorRole::muted, TextSize::label));
    count->setMaxLines(1);
    count->setWrapping(false);
    auto *header =
        focusKey(cardHeader(year.year, T::title(ColorRole::ink), count, open), QStringLiteral("year:") + year.year);
    connect(header, &QAbstractButton::clicked, this, [this, name = year.year] {
        if (!openYears_.remove(name))
            openYears_.insert(name);
        _rebuild();
    });
    cl->addWidget(header);
    if (open) {
        cl->addWidget(new Rule);
        auto *inner = new QWidget;
        auto *il = column(inner, Space::margins(Space::m), Space::s);
        if (!year.grades.isEmpty())
            il->addWidget(slicedRows(
                year.grades, [this, name = year.year](const ExamGrade &g) { return _gradeCard(name, g); }, 8));
        cl->addWidget(inner);
    }
    return card;
}

void ExamManagement::_rebuild()
{
    // The focus comes back to the same control (by its key) after the
    // redraw, and the list stays where it was.
    // An exam row, its date chip or its trash held the focus: a busy trash
    // cannot keep it and a removed row is gone, so its row or its neighbour
    // (the add field when the grade has none left) takes it, never the
    // grade's header, where a second Space would close the card.
    focusGrade_.clear();
    focusExam_.clear();
    focusRows_ = nullptr;
    for (QWidget *w = QApplication::focusWidget(); w && w != this; w = w->parentWidget())
        if (auto *row = qobject_cast<ExamRow *>(w)) {
            focusGrade_ = row->year() + QChar(0) + row->grade();
            focusExam_ = row->examId();
            break;
        }
    KeepPlace keep(scroll_);
    // The old cards go once the new ones are made: a grade card that shows
    // the same moves into the new year card, with its add row.
    const QList<QWidget *> old = releaseLayout(listLayout_);

    QList<QWidget *> added;
    const auto add = [&](QWidget *w) {
        listLayout_->addWidget(w);
        added << w;
    };
    auto *note = new TextLabel(QStringLiteral("Years and grades mirror Batches. Add exams per grade, then tag the "
                                              "syllabus chapters each one covers."),
                               T::small(ColorRole::muted));
    add(note);
    listLayout_->addSpacing(Space::m);
    const QList<ExamYear> &years = *c_.years();
    if (years.isEmpty())
        add(new EmptyNote(QStringLiteral("No academic years yet \u2014 add one under Batches and it appears here.")));
    add(slicedRows(
        years, [this](const ExamYear &y) { return _yearCard(y); }, 8));
    listLayout_->addStretch(1);
    for (QWidget *w : std::as_const(old)) {
        rows_.release(w);
        w->hide();
        w->deleteLater();
    }
    for (auto it = gradeCards_.begin(); it != gradeCards_.end();) {
        const QWidget *card = it->card;
        const bool going =
            !card || std::any_of(old.cbegin(), old.cend(), [card](const QWidget *w) { return w->isAncestorOf(card); });
        it = going ? gradeCards_.erase(it) : std::next(it);
    }
    if (!focusGrade_.isEmpty()) {
        QWidget *after = focusRows_ ? focusRows_->makeItem(focusAt_) : nullptr;
        if (!after)
            if (AddRow *row = rows_.find(focusGrade_); row && row->parentWidget())
                after = row->field();
        keep.fallback(after);
    }
    rows_.showPlaced();
    // At once, not on the layout's later turn.
    for (QWidget *w : added)
        w->show();
    // Rows of grades no longer shown go; what was typed waits for the card.
    rows_.dropUnplaced([this](const QString &key, const QString &typed) { drafts_.insert(key, typed); });
}

} // namespace ilv
