#include "ui/widgets/pickers.h"

#include "core/async.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/text_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace ilv {

namespace {

QString shown(const QString &value, const Labels &labels) { return labels.value(value, value); }

// One row of the pick sheet.
class PickRow : public Tappable {
public:
    PickRow(const QString &value, const QString &text, bool current) : value_(value), current_(current)
    {
        setText(text);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QAbstractButton::clicked, this, [this] { closeOverlay(this, value_); });
    }
    bool isCurrent() const { return current_; }
    QSize sizeHint() const override
    {
        const TextStyle s = T::body(ColorRole::ink);
        return {200, int(std::ceil(s.size * s.lineHeight)) + 26};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const BrandTokens &b = BrandContext::brand(this);
        if (hovered() || isDown()) {
            QColor h = b.ink;
            h.setAlphaF(isDown() ? 0.07 : 0.04);
            p.fillRect(rect(), h);
        }
        const TextStyle s = T::body(current_ ? ColorRole::ink : ColorRole::ink2);
        const QFont f = s.font();
        const QFontMetricsF fm(f);
        const qreal right = current_ ? 16 + 15 + 10 : 16;
        const QString t = fm.elidedText(text(), Qt::ElideRight, width() - 16 - right);
        p.setFont(f);
        p.setPen(s.resolve(b));
        p.drawText(QPointF(16, (height() - fm.ascent() - fm.descent()) / 2 + fm.ascent()), t);
        if (current_)
            paintIcon(p, Icon::tick, QRectF(width() - 16 - 15, (height() - 15) / 2.0, 15, 15), b.ink);
        paintFocusRing(p, QRectF(rect()).adjusted(2, 1, -2, -1), 6);
    }

private:
    QString value_;
    bool current_;
};

// A scroll area only as tall as its rows.
class RowList : public QScrollArea {
public:
    explicit RowList(QWidget *rows)
    {
        setWidget(rows);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        rows->setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return {widget()->sizeHint().width(), widget()->sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {100, 0}; }
};

QWidget *pickContent(const Labels &labels, const QStringList &options, const QString &title, const QString &current,
                     bool includeAny)
{
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(sheetTitle(title));
    auto *rows = new QWidget;
    auto *rl = new QVBoxLayout(rows);
    rl->setContentsMargins(0, 0, 0, 8);
    rl->setSpacing(0);
    PickRow *currentRow = nullptr;
    auto add = [&](const QString &value, const QString &text) {
        auto *row = new PickRow(value, text, value == current);
        if (value == current && !currentRow)
            currentRow = row;
        rl->addWidget(row);
    };
    if (includeAny)
        add(QString(), QStringLiteral("Any"));
    for (const QString &o : options)
        add(o, shown(o, labels));
    if (rl->count() > 0)
        l->addWidget(new RowList(rows));
    else
        delete rows;
    // Focus starts on the current row.
    if (currentRow)
        box->setFocusProxy(currentRow);
    return box;
}

} // namespace

QCoro::Task<std::optional<QString>> pickSheet(QWidget *from, Labels labels, QStringList options, QString title,
                                              QString current, bool includeAny)
{
    auto answer = showSheet(from, pickContent(labels, options, title, current, includeAny));
    const std::optional<QVariant> picked = co_await std::move(answer);
    if (!picked)
        co_return std::nullopt;
    co_return picked->toString();
}

// PickField

PickField::PickField(const QString &value, const QStringList &options, const Labels &labels, const QString &hint,
                     QWidget *parent)
    : Tappable(parent), value_(value), options_(options), labels_(labels), hint_(hint)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &PickField::_open);
    _refresh();
}

void PickField::setValue(const QString &value)
{
    value_ = value;
    _refresh();
}

void PickField::setOptions(const QStringList &options) { options_ = options; }

void PickField::setLabels(const Labels &labels)
{
    labels_ = labels;
    _refresh();
}

void PickField::setHint(const QString &hint)
{
    hint_ = hint;
    _refresh();
}

QString PickField::shownText() const { return value_.isEmpty() ? hint_ : shown(value_, labels_); }

void PickField::_refresh()
{
    setText(shownText());
    update();
}

QSize PickField::sizeHint() const
{
    const TextStyle s = T::mono(ColorRole::ink, 13);
    const QFontMetricsF fm(s.font());
    return {int(std::ceil(fm.horizontalAdvance(shownText()))) + 2 * 15 + 14 + 8,
            int(std::ceil(qMax<qreal>(s.size * s.lineHeight, fm.height()))) + 2 * 16};
}

QSize PickField::minimumSizeHint() const { return {80, sizeHint().height()}; }

void PickField::_open()
{
    run(this, pickSheet(this, labels_, options_, hint_, value_, false), [this](Outcome<std::optional<QString>> r) {
        if (r.ok() && r.value())
            Q_EMIT changed(*r.value());
    });
}

void PickField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    const bool focus = showsFocus();
    paintBox(p, rect(), 8, b.sunken, focus ? b.ink : b.line, focus ? 1.5 : 1);
    const TextStyle s = T::mono(value_.isEmpty() ? ColorRole::muted : ColorRole::ink, 13);
    const QFont f = s.font();
    const QFontMetricsF fm(f);
    const qreal textRight = width() - 15 - 14 - 8;
    p.setFont(f);
    p.setPen(s.resolve(b));
    p.drawText(QPointF(15, (height() - fm.ascent() - fm.descent()) / 2 + fm.ascent()),
               fm.elidedText(shownText(), Qt::ElideRight, textRight - 15));
    paintIcon(p, Icon::chevronDown, QRectF(width() - 15 - 14, (height() - 14) / 2.0, 14, 14), b.muted);
}

// FilterPill

FilterPill::FilterPill(const QString &title, const QString &value, const QStringList &options, const Labels &labels,
                       QWidget *parent)
    : Tappable(parent), title_(title), value_(value), options_(options), labels_(labels)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &FilterPill::_open);
    _refresh();
}

void FilterPill::setValue(const QString &value)
{
    value_ = value;
    _refresh();
}

void FilterPill::setOptions(const QStringList &options) { options_ = options; }

void FilterPill::setLabels(const Labels &labels)
{
    labels_ = labels;
    _refresh();
}

QString FilterPill::shownText() const { return (value_.isEmpty() ? title_ : shown(value_, labels_)).toUpper(); }

void FilterPill::_refresh()
{
    setText(shownText());
    updateGeometry();
    update();
}

QSize FilterPill::sizeHint() const
{
    const TextStyle s = T::label(ColorRole::ink2, 9.5);
    const QFontMetricsF fm(s.font());
    const int text = int(std::ceil(fm.horizontalAdvance(shownText())));
    return {text + 5 + 11 + 2 * 11, int(std::ceil(qMax<qreal>(s.size * s.lineHeight, 11))) + 2 * 8};
}

QSize FilterPill::minimumSizeHint() const { return {qMin(sizeHint().width(), 60), sizeHint().height()}; }

void FilterPill::_open()
{
    run(this, pickSheet(this, labels_, options_, title_, value_, true), [this](Outcome<std::optional<QString>> r) {
        if (!r.ok() || !r.value())
            return;
        const QString v = *r.value();
        QPointer<FilterPill> self(this);
        Q_EMIT changed(v);
        if (self)
            Q_EMIT afterPick();
    });
}

void FilterPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    const bool on = !value_.isEmpty();
    paintBox(p, rect(), 6, on ? b.accent : b.surface, on ? b.accent : b.line);
    const TextStyle s = T::label(on ? ColorRole::onAccent : ColorRole::ink2, 9.5);
    const QFont f = s.font();
    const QFontMetricsF fm(f);
    const qreal chevronX = width() - 11 - 11;
    p.setFont(f);
    p.setPen(s.resolve(b));
    p.drawText(QPointF(11, (height() - fm.ascent() - fm.descent()) / 2 + fm.ascent()),
               fm.elidedText(shownText(), Qt::ElideRight, chevronX - 5 - 11));
    paintIcon(p, Icon::chevronDown, QRectF(chevronX, (height() - 11) / 2.0, 11, 11), on ? b.onAccent : b.muted);
    paintFocusRing(p, QRectF(rect()).adjusted(-0.5, -0.5, 0.5, 0.5), 6);
}

} // namespace ilv
