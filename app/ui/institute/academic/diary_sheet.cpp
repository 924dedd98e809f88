/*
 * Shows one diary period and lets its topic be changed. The constructor draws a waiting body and
 * asks for the day; each answer or user action then updates the state fields and calls _redraw,
 * which rebuilds the body from them. An edit runs from the Edit button through the chapter list,
 * which changes only the pending choice, to _save, which sends it. A save with an uncertain
 * outcome goes on to _recheck, which reads the day again and compares topics before SAVE is freed.
 */
#include "ui/institute/academic/diary_sheet.h"

#include "core/async.h"
#include "core/unsure_writes.h"
#include "models/batch_text.h"
#include "services/batch_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/widgets/common.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/pickers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ilv {

namespace {

// The busy mark of the running save.
const QString kSave = QStringLiteral("save");

// One chapter of the topic list, or "— No topic —" for the empty value.
class ChapterRow : public Tappable {
public:
    ChapterRow(const QString &name, const QString &regulation, bool current)
        : name_(name), regulation_(regulation), current_(current)
    {
        setObjectName(QStringLiteral("ChapterRow"));
        setText(name.isEmpty() ? QStringLiteral("\u2014 No topic \u2014") : name);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Answers with the raw name, not the button text, so the "No topic" row gives an empty
        // string and its dashed label can't be saved as a topic.
        connect(this, &QAbstractButton::clicked, this, [this] { answerOverlay(this, name_); });
    }
    QSize sizeHint() const override { return {240, regulation_.isEmpty() ? 44 : 56}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &b = BrandContext::brand(this);
        if (hovered())
            p.fillRect(rect(), b.sunken);
        // At 240 px wide the content runs from 16 to 224. The text stops 26 short of that, at 198,
        // and the 16-px tick starts at 208, so a long name keeps a 10-px gap to it.
        const QRectF r = QRectF(rect()).adjusted(16, 0, -16, 0);
        const ColorRole color = name_.isEmpty() ? ColorRole::muted : ColorRole::ink;
        if (regulation_.isEmpty()) {
            paintTextLine(p, r.adjusted(0, 0, -26, 0), text(), T::body(color), b);
        } else {
            // The two lines take 9 to 29 and 30 to 46 of the 56-px height that sizeHint gives a
            // row with a regulation; change these numbers together.
            paintTextLine(p, QRectF(r.left(), 9, r.width() - 26, 20), text(), T::body(color), b);
            paintTextLine(p, QRectF(r.left(), 30, r.width() - 26, 16), regulation_, T::small(ColorRole::muted), b);
        }
        if (current_)
            paintIcon(p, Icon::tick, QRectF(r.right() - 16, (height() - 16) / 2.0, 16, 16), b.ink);
        paintFocusRing(p, QRectF(rect()).adjusted(2, 2, -2, -2), Radius::control);
    }

private:
    QString name_;
    QString regulation_;
    bool current_;
};

// The topic field: the chosen topic or "No topic", and a chevron; the
// sheet of chapters is the diary's own.
const PickFieldStyle kTopicField{.padLeft = 14,
                                 .padRight = 14,
                                 .height = 44,
                                 .width = 220,
                                 .text = T::body(ColorRole::ink),
                                 .hint = T::body(ColorRole::muted),
                                 .chevron = 16,
                                 .chevronGap = 4,
                                 .focusBorder = 1};

// The row is returned without a parent; adding it to a layout that has a widget gives it an owner.
QWidget *labelledRow(const QString &label, QWidget *content)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins({});
    l->setSpacing(5);
    l->addWidget(new TextLabel(label.toUpper(), T::label(ColorRole::muted, TextSize::caps)));
    l->addWidget(content);
    return w;
}

} // namespace

// The head and the title are built once and stay; what depends on the answer goes into bodyBox_.
// The first _redraw runs before the request and shows the waiting state, as loading_ starts out
// true.
DiarySheet::DiarySheet(const QString &year, const QString &grade, const QString &section, const QString &date,
                       qint64 period, QWidget *parent)
    : QWidget(parent), year_(year), grade_(grade), section_(section), date_(date), period_(period)
{
    setObjectName(QStringLiteral("DiarySheet"));
    auto *l = new QVBoxLayout(this);
    // The box floats clear of the window's edges.
    l->setContentsMargins(kEdge + 20, kEdge + 16, kEdge + 20, kEdge + 20);
    l->setSpacing(Space::xs);
    auto *head = new QHBoxLayout;
    head->addWidget(new TextLabel(QStringLiteral("Section %1 \u00b7 P%2").arg(section).arg(period),
                                  T::label(ColorRole::muted, TextSize::meta)));
    head->addStretch();
    auto *close = new IconButton(Icon::cross, QStringLiteral("Close"), {.size = 18, .color = ColorRole::ink2});
    connect(close, &QAbstractButton::clicked, this, [this] { dismissOverlay(this); });
    head->addWidget(close);
    l->addLayout(head);
    title_ = new TextLabel({}, T::title(ColorRole::ink).withSize(TextSize::banner));
    title_->setObjectName(QStringLiteral("DiaryTitle"));
    l->addWidget(title_);
    l->addWidget(new TextLabel(prettyDay(date), T::small(ColorRole::muted)));
    l->addSpacing(Space::s);
    bodyBox_ = new QWidget;
    body_ = new QVBoxLayout(bodyBox_);
    body_->setContentsMargins({});
    body_->setSpacing(Space::m);
    l->addWidget(bodyBox_);
    _redraw();

    within(this).run(lookup<BatchService>(this).diary(year, grade, section, date), [this](Outcome<SectionDay> r) {
        loading_ = false;
        if (r.ok()) {
            // A day that was read but lacks this period leaves record_ empty with no error, which
            // _redraw shows as nothing scheduled rather than as a failure.
            record_ = r.value().periodAt(period_);
            chosen_ = record_ ? record_->topic : QString();
        } else {
            error_ = r.description();
        }
        _redraw();
    });
}

void DiarySheet::_redraw()
{
    title_->setText(record_ && !record_->subject.isEmpty() ? record_->subject : QStringLiteral("No subject scheduled"));
    // Asked before the body is cleared, since afterwards the focused control is no longer in it.
    // Focus elsewhere, as on the Close button, is left alone by the rebuild.
    const QWidget *focus = QApplication::focusWidget();
    const bool bodyFocus = focus && bodyBox_->isAncestorOf(focus);
    clearLayout(body_);
    // The order of the cases matters: waiting comes first, and an error replaces the body only
    // when there is no record. With a record, the error stands above the fields, so a failed save
    // does not take the edit away.
    if (loading_) {
        body_->addWidget(LoadPane::partWaiting());
    } else if (!record_ && error_) {
        body_->addWidget(Callout::failure(*error_));
    } else if (!record_) {
        body_->addWidget(new EmptyNote(QStringLiteral("Nothing is scheduled for this period \u2014 a holiday, outside "
                                                      "the session, or the year hasn't been generated yet.")));
    } else {
        if (error_) {
            errorCallout_ = Callout::failure(*error_);
            body_->addWidget(errorCallout_);
        }
        auto *topic = new QWidget;
        auto *tl = new QVBoxLayout(topic);
        tl->setContentsMargins({});
        tl->setSpacing(Space::s);
        if (!editing_) {
            auto *row = new QHBoxLayout;
            auto *shown = new TextLabel(record_->topic.isEmpty() ? QStringLiteral("Not assigned") : record_->topic,
                                        T::body(ColorRole::ink));
            shown->setObjectName(QStringLiteral("TopicText"));
            row->addWidget(shown, 1);
            auto *edit = new Button(QStringLiteral("Edit"), Button::Text);
            edit->setObjectName(QStringLiteral("EditTopic"));
            edit->setFont(T::small(ColorRole::ink).withWeight(700).font());
            connect(edit, &QAbstractButton::clicked, this, [this] {
                // The rebuild removes the very button whose click is being handled, so it waits
                // for the next turn of the event loop, when the signal has finished. With this
                // sheet as context, the call is dropped if the sheet goes first.
                QTimer::singleShot(0, this, [this] {
                    editing_ = true;
                    focusAfter_ = QStringLiteral("ChapterPicker");
                    // Each edit starts from the recorded topic, not from a choice left over from
                    // an earlier one.
                    chosen_ = record_ ? record_->topic : QString();
                    _redraw();
                });
            });
            row->addWidget(edit);
            tl->addLayout(row);
        } else {
            auto *picker = new PickField(
                {.value = chosen_, .hint = QStringLiteral("No topic"), .sheet = PickSheet::none, .namedByText = true},
                kTopicField);
            picker->setObjectName(QStringLiteral("ChapterPicker"));
            // Not deferred like the other buttons: opening the list does not rebuild the body by
            // itself.
            connect(picker, &QAbstractButton::clicked, this, [this] { _pickTopic(); });
            tl->addWidget(picker);
            auto *row = new QHBoxLayout;
            row->addStretch();
            auto *cancel = new Button(QStringLiteral("Cancel"), Button::Text);
            cancel->setObjectName(QStringLiteral("CancelTopic"));
            connect(cancel, &QAbstractButton::clicked, this, [this] {
                QTimer::singleShot(0, this, [this] {
                    editing_ = false;
                    focusAfter_ = QStringLiteral("EditTopic");
                    // Drops the pending choice. A save already under way is not stopped by this;
                    // its answer is still taken in.
                    chosen_ = record_ ? record_->topic : QString();
                    _redraw();
                });
            });
            row->addWidget(cancel);
            // Label and availability are read from saving_ on each rebuild, so picking another
            // chapter or reopening the edit during a save does not bring back a live SAVE.
            auto *save = new Button(saving_.isBusy(kSave) ? QStringLiteral("SAVING\u2026") : QStringLiteral("SAVE"),
                                    Button::Filled);
            save->setObjectName(QStringLiteral("SaveTopic"));
            save->setAvailable(!saving_.isBusy(kSave));
            // Kept so that _save can change the button in place. As a QPointer it turns null when
            // the button is destroyed, as after a rebuild without the editor.
            save_ = save;
            connect(save, &QAbstractButton::clicked, this,
                    [this] { QTimer::singleShot(0, this, [this] { _save(); }); });
            row->addWidget(save);
            tl->addLayout(row);
        }
        body_->addWidget(labelledRow(QStringLiteral("Assigned topic"), topic));
        body_->addWidget(
            labelledRow(QStringLiteral("Teacher"),
                        new TextLabel(record_->teacher.isEmpty() ? QStringLiteral("Not assigned") : record_->teacher,
                                      T::body(ColorRole::ink))));
        body_->addWidget(labelledRow(
            QStringLiteral("Exam"),
            new TextLabel(record_->exam.isEmpty() ? QStringLiteral("None") : record_->exam, T::body(ColorRole::ink))));
        body_->addWidget(new TextLabel(
            QStringLiteral("The topic comes from Syllabus Management, paced onto the day by Auto generate."),
            T::small(ColorRole::muted)));
    }
    // focusAfter_ names the control to focus, set by whoever asked for the rebuild. The name is
    // looked up when the queued call runs, and if that control is missing, hidden or disabled, the
    // focus is not moved.
    if (bodyFocus) {
        // Once the new controls show.
        QMetaObject::invokeMethod(
            this,
            [this, name = focusAfter_] {
                auto *w = bodyBox_->findChild<QWidget *>(name);
                if (w && w->isVisible() && w->isEnabled())
                    w->setFocus(Qt::ShortcutFocusReason);
            },
            Qt::QueuedConnection);
    }
    updateGeometry();
}

// Lists "No topic" and then the chapters held in the record, so no request is made here. The pick
// changes only chosen_; nothing is sent until SAVE.
void DiarySheet::_pickTopic()
{
    if (!record_)
        return;
    auto *list = new QWidget;
    auto *l = new QVBoxLayout(list);
    l->setContentsMargins(Space::margins(0, Space::m));
    l->setSpacing(0);
    list->setAccessibleName(QStringLiteral("Assigned topic"));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // the rows take the focus, the first at once
    auto *rows = new QWidget;
    auto *rl = new QVBoxLayout(rows);
    rl->setContentsMargins({});
    rl->setSpacing(0);
    rl->addWidget(new ChapterRow({}, {}, false));
    for (const DiaryChapterOption &c : record_->chapters)
        rl->addWidget(new ChapterRow(c.name, c.regulation, c.name == chosen_));
    rl->addStretch();
    scroll->setWidget(rows);
    // Room for the 44-px "No topic" row and 56 px for each chapter, capped at 420: three chapters
    // give 44 + 168 = 212, while seven would give 436 and are held to 420, with the rest scrolled.
    scroll->setMinimumHeight(qMin(420, 44 + 56 * int(record_->chapters.size())));
    l->addWidget(scroll);
    showSheet<QString>(this, list, [this](std::optional<QString> picked) {
        // No value means the list was closed without a choice and the pending topic stays. An
        // empty string is a real answer: it clears the topic.
        if (!picked)
            return;
        chosen_ = *picked;
        focusAfter_ = QStringLiteral("ChapterPicker");
        _redraw();
    });
}

void DiarySheet::_save()
{
    // The press is deferred, so a second one may already be queued when the first save starts;
    // this stops it from sending the topic twice.
    if (saving_.isBusy(kSave))
        return;
    saving_.replace(kSave);
    error_.reset();
    // SAVE stays where it is, inert while the call runs, so the focus stays.
    if (save_) {
        save_->setText(QStringLiteral("SAVING\u2026"));
        save_->setAvailable(false);
    }
    // Hidden rather than removed by a rebuild, which would replace the SAVE button that holds the
    // focus. error_ is already reset, so the next _redraw leaves the callout out.
    if (errorCallout_)
        errorCallout_->hide();
    updateGeometry();
    within(this).run(lookup<BatchService>(this).setPeriodTopic(year_, grade_, section_, date_, period_, chosen_),
                     [this, topic = chosen_](Outcome<SectionDay> r) {
                         // Handled before saving_ is cleared: the service may or may not have
                         // stored the topic, so saving_ stays busy through the redraw and the
                         // second read.
                         if (r.writeUncertain()) {
                             // SAVE stays inert until the day read again tells
                             // whether it went through.
                             error_ = r.description();
                             _redraw();
                             _recheck(topic);
                             return;
                         }
                         saving_.clear();
                         if (r.ok()) {
                             // The record is taken from the answer, so the sheet shows the topic
                             // the service returned, not the one that was picked.
                             record_ = r.value().periodAt(period_);
                             editing_ = false;
                             focusAfter_ = QStringLiteral("EditTopic");
                         } else {
                             error_ = r.description();
                             focusAfter_ = QStringLiteral("SaveTopic");
                         }
                         _redraw();
                     });
}

// Settles a save of uncertain outcome. If the day now shows the topic that was sent, it ends like
// a normal save, with a message; otherwise the editor's state is left as it is and an error is
// shown. In both cases, and when the read itself fails, saving_ is cleared first, so SAVE can be
// used again.
void DiarySheet::_recheck(const QString &topic)
{
    within(this).run(lookup<BatchService>(this).diary(year_, grade_, section_, date_),
                     [this, topic](Outcome<SectionDay> r) {
                         saving_.clear();
                         if (r.ok()) {
                             const std::optional<DiaryPeriod> read = r.value().periodAt(period_);
                             // An empty topic matches too: clearing a topic counts as recorded
                             // when the period reads back without one. A period missing from the
                             // day does not match.
                             if (read && read->topic == topic) {
                                 record_ = read;
                                 error_.reset();
                                 editing_ = false;
                                 focusAfter_ = QStringLiteral("EditTopic");
                                 _redraw();
                                 showMessage(this, unsure::recordedText());
                                 return;
                             }
                             // The edit stays open with the topic picked.
                             if (read)
                                 record_ = read;
                             // Set only when the day could be read. If this read fails as well,
                             // error_ keeps the description _save stored from the uncertain
                             // answer.
                             error_ = unsure::notShownText();
                         }
                         focusAfter_ = QStringLiteral("SaveTopic");
                         _redraw();
                     });
}

void DiarySheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    // The half pixel puts the 1-px border on pixel centres, so it draws sharp. The layout margins
    // in the constructor count from the widget's edge and so include kEdge, leaving 20 px inside
    // the box at the sides and bottom and 16 at the top.
    const qreal e = kEdge + 0.5;
    paintBox(p, QRectF(rect()).adjusted(e, e, -e, -e), 14, b.surface, b.line);
}

} // namespace ilv
