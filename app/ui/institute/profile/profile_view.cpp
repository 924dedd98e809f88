#include "ui/institute/profile/profile_view.h"

#include "core/config.h"
#include "ui/shell/kit_bridge.h"
#include "ui/shell/shell_widgets.h"
#include "ui/shell/tappable.h"
#include "ui/shell/text_label.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace ilv {

using namespace shell;

namespace {

constexpr int kCover = 64;
constexpr int kInitials = 56;

void paintCardFrame(QWidget *w)
{
    const Brand b = brand(w);
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(b.line, 1));
    p.setBrush(b.surface);
    p.drawRoundedRect(QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// "ID", the identifier and COPY; a tap copies the identifier and shows
// COPIED for 1.6 s, counted from the first tap.
class IlvaranId : public Tappable {
public:
    IlvaranId(const QString &id, QWidget *parent) : Tappable(parent), id_(id)
    {
        setObjectName(QStringLiteral("IlvaranId"));
        _rename();
        connect(this, &QAbstractButton::clicked, this, [this] {
            QGuiApplication::clipboard()->setText(id_);
            copied_ = true;
            _rename();
            // Each tap schedules its own reset: a repeat does not lengthen the mark.
            QTimer::singleShot(1600, this, [this] {
                copied_ = false;
                _rename();
            });
        });
    }

    QSize sizeHint() const override
    {
        return {qCeil(_labelW(QStringLiteral("ID")) + 6 + _monoW() + 8 + _labelW(QStringLiteral("COPIED"))) + 20,
                26};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Brand b = brand(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(b.line, 1));
        p.setBrush(b.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        qreal x = 10;
        p.setFont(_label());
        p.setPen(b.muted);
        p.drawText(QRectF(x, 0, 40, height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("ID"));
        x += _labelW(QStringLiteral("ID")) + 6;
        p.setFont(_mono());
        p.setPen(b.ink);
        const qreal room = width() - x - 8 - _labelW(QStringLiteral("COPIED")) - 10;
        const QString shown = QFontMetricsF(_mono()).elidedText(id_, Qt::ElideMiddle, room);
        p.drawText(QRectF(x, 0, room + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
        x += QFontMetricsF(_mono()).horizontalAdvance(shown) + 8;
        p.setFont(_label());
        p.setPen(copied_ ? b.ink : b.muted);
        p.drawText(QRectF(x, 0, 80, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   copied_ ? QStringLiteral("COPIED") : QStringLiteral("COPY"));
        paintFocus(p, rect(), 6);
    }

private:
    static QFont _label() { return textStyle(Style::Label, 9).font; }
    static QFont _mono() { return textStyle(Style::Mono, 11).font; }
    static qreal _labelW(const QString &t) { return QFontMetricsF(_label()).horizontalAdvance(t); }
    qreal _monoW() const { return QFontMetricsF(_mono()).horizontalAdvance(id_); }
    void _rename()
    {
        setName(QStringLiteral("ID ") + id_ + (copied_ ? QStringLiteral(" COPIED") : QStringLiteral(" COPY")));
        update();
    }

    QString id_;
    bool copied_ = false;
};

// The globe and PUBLIC PAGE; a tap copies the public page's address.
class PublicLink : public Tappable {
public:
    PublicLink(const QString &slug, QWidget *parent) : Tappable(parent), slug_(slug)
    {
        setObjectName(QStringLiteral("PublicLink"));
        setName(QStringLiteral("PUBLIC PAGE"));
        connect(this, &QAbstractButton::clicked, this, [this] {
            QGuiApplication::clipboard()->setText(AppConfig::publicWeb() + QStringLiteral("/s/") + slug_);
            showMessage(this, QStringLiteral("Public page link copied."), 4000);
        });
    }

    QSize sizeHint() const override
    {
        return {qCeil(13 + 6 + QFontMetricsF(_label()).horizontalAdvance(text())) + 20, 26};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Brand b = brand(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(b.line, 1));
        p.setBrush(b.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        drawIcon(p, QRectF(10, (height() - 13) / 2.0, 13, 13), QStringLiteral("globe"), b.ink2);
        p.setFont(_label());
        p.setPen(b.ink2);
        p.drawText(QRectF(29, 0, width() - 29, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        paintFocus(p, rect(), 6);
    }

private:
    static QFont _label() { return textStyle(Style::Label, 9).font; }
    QString slug_;
};

// Cover band, initials, name, subtitle and the two chips.
class Identity : public QWidget {
public:
    explicit Identity(const InstituteProfile &profile, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("Identity"));
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(16, kCover - 22 + kInitials + 12, 16, 16);
        l->setSpacing(0);
        auto *name = new TextLabel(profile.name, textStyle(Style::Display), &Brand::ink);
        name->setMaxLines(0);
        l->addWidget(name);
        l->addSpacing(4);
        auto *subtitle = new TextLabel(profile.subtitle(), textStyle(Style::Small), &Brand::muted);
        subtitle->setMaxLines(0);
        l->addWidget(subtitle);
        const bool id = !profile.ilvaranId.isEmpty();
        const bool link = !profile.storeSlug.isEmpty();
        if (id || link) {
            l->addSpacing(14);
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            if (id)
                row->addWidget(new IlvaranId(profile.ilvaranId, this), 0);
            row->addStretch(1);
            if (link)
                row->addWidget(new PublicLink(profile.storeSlug, this), 0);
            l->addLayout(row);
        }
        avatar_ = new Avatar(kInitials, this);
        avatar_->setText(initialsOf(profile.name));
        avatar_->move(16, kCover - 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Brand b = brand(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath card;
        card.addRoundedRect(r, 10, 10);
        p.fillPath(card, b.surface);
        p.save();
        p.setClipPath(card);
        p.fillRect(QRectF(0, 0, width(), kCover), b.accent);
        p.restore();
        p.setPen(QPen(b.line, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(card);
        const QFont f = textStyle(Style::Label, 9).font;
        p.setFont(f);
        p.setPen(alpha(b.onAccent, 0.8));
        p.drawText(QRectF(0, 10, width() - 14, 16), Qt::AlignRight | Qt::AlignTop, QStringLiteral("COVER · WEB"));
        // A ring of the card's colour around the initials where they cross the band.
        p.setPen(Qt::NoPen);
        p.setBrush(b.surface);
        p.drawRoundedRect(QRectF(avatar_->geometry()).adjusted(-3, -3, 3, 3), 8, 8);
    }

private:
    Avatar *avatar_;
};

// A figure with its caption.
class StatTile : public QWidget {
public:
    StatTile(qint64 value, const QString &label, bool highlighted, bool dim, QWidget *parent)
        : QWidget(parent), value_(QString::number(value)), label_(label.toUpper()), highlighted_(highlighted),
          dim_(dim)
    {
        setObjectName(QStringLiteral("StatTile"));
        setAccessibleName(value_ + QLatin1Char(' ') + label_);
    }
    QString value() const { return value_; }
    QString label() const { return label_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Brand b = brand(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(highlighted_ ? b.accent : b.line, 1));
        p.setBrush(highlighted_ ? b.accent : b.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const qreal inner = width() - 24;
        QFont vf = textStyle(Style::Mono, 17, 700).font;
        const qreal vw = QFontMetricsF(vf).horizontalAdvance(value_);
        const qreal vh = QFontMetricsF(vf).height();
        p.setPen(highlighted_ ? b.onAccent : (dim_ ? b.muted : b.ink));
        p.save();
        p.translate(12, 12);
        if (vw > inner && inner > 0) // shrink to fit, never grow
            p.scale(inner / vw, inner / vw);
        p.setFont(vf);
        p.drawText(QRectF(0, 0, vw + 2, vh), Qt::AlignLeft | Qt::AlignVCenter, value_);
        p.restore();
        const QFont lf = textStyle(Style::Label, 9.5).font;
        p.setFont(lf);
        p.setPen(highlighted_ ? alpha(b.onAccent, 0.85) : b.ink2);
        const QFontMetricsF fm(lf);
        const qreal top = 12 + qMin(vh, vh * (vw > inner && inner > 0 ? inner / vw : 1)) + 5;
        const qreal lh = fm.height();
        const QRectF box(12, top, inner, qMax<qreal>(0, qMin(2 * lh, height() - 11 - top)));
        // At most two lines, the last cut with an ellipsis.
        const QStringList words = label_.split(QLatin1Char(' '));
        QString first;
        int i = 0;
        for (; i < words.size(); ++i) {
            const QString trial = first.isEmpty() ? words[i] : first + QLatin1Char(' ') + words[i];
            if (fm.horizontalAdvance(trial) > inner && !first.isEmpty())
                break;
            first = trial;
        }
        const QString rest = words.mid(i).join(QLatin1Char(' '));
        p.drawText(QRectF(box.left(), box.top(), inner + 2, lh), Qt::AlignLeft | Qt::AlignTop,
                   fm.elidedText(first, Qt::ElideRight, inner));
        if (!rest.isEmpty() && box.height() >= 2 * lh - 1)
            p.drawText(QRectF(box.left(), box.top() + lh, inner + 2, lh), Qt::AlignLeft | Qt::AlignTop,
                       fm.elidedText(rest, Qt::ElideRight, inner));
    }

private:
    QString value_;
    QString label_;
    bool highlighted_;
    bool dim_;
};

// Six tiles: six columns above 520 px, else three; each 1.3 times as wide as high.
class StatGrid : public QWidget {
public:
    explicit StatGrid(const InstituteStats &s, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("StatGrid"));
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
        tiles_ = {new StatTile(s.students, QStringLiteral("students"), true, false, this),
                  new StatTile(s.grades, QStringLiteral("grades"), false, false, this),
                  new StatTile(s.staff, QStringLiteral("staff"), false, false, this),
                  new StatTile(s.teaching, QStringLiteral("teaching"), false, false, this),
                  new StatTile(s.nonTeaching, QStringLiteral("non-teaching"), false, false, this),
                  new StatTile(s.alumni, QStringLiteral("on record"), false, true, this)};
    }
    static int columnsFor(int width) { return width > 520 ? 6 : 3; }
    int columns() const { return columnsFor(width()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        const int c = columnsFor(w);
        const int rows = 6 / c;
        return rows * _tileH(w) + (rows - 1) * 8;
    }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int c = columns();
        const qreal tw = (width() - (c - 1) * 8) / qreal(c);
        const int th = _tileH(width());
        for (int i = 0; i < tiles_.size(); ++i) {
            const int x = qRound((i % c) * (tw + 8));
            const int x2 = qRound((i % c) * (tw + 8) + tw);
            tiles_[i]->setGeometry(x, (i / c) * (th + 8), x2 - x, th);
        }
    }

private:
    static int _tileH(int w)
    {
        const int c = columnsFor(w);
        return qRound((w - (c - 1) * 8) / qreal(c) / 1.3);
    }
    QList<StatTile *> tiles_;
};

QWidget *atAGlance(const InstituteProfile &profile)
{
    const InstituteStats &s = profile.institute;
    auto *content = new QWidget;
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    l->addWidget(new StatGrid(s, content));
    QString note = QStringLiteral("Counted from your roster and staff list — nothing here is typed in, so it can’t "
                                  "drift.");
    if (s.years >= 1)
        note += QStringLiteral(" ") + QString::number(s.years) + QStringLiteral(" academic year") +
                (s.years == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" on ilvaran.");
    auto *noteLabel = new TextLabel(note, textStyle(Style::Small), &Brand::muted);
    noteLabel->setObjectName(QStringLiteral("GlanceNote"));
    noteLabel->setMaxLines(0);
    l->addWidget(noteLabel);
    const QString subtitle = s.academicYear.isEmpty() ? QStringLiteral("Counted from your roster")
                                                      : QStringLiteral("Counted · ") + s.academicYear;
    auto *card = new CollapseCard(QStringLiteral("At a glance"), subtitle, true, content);
    card->setObjectName(QStringLiteral("AtAGlance"));
    return card;
}

class About : public QWidget {
public:
    explicit About(const InstituteProfile &profile, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("About"));
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(14, 14, 14, 14);
        l->setSpacing(0);
        l->addWidget(new TextLabel(QStringLiteral("About"), textStyle(Style::Title), &Brand::ink));
        l->addSpacing(10);
        TextLabel *about = profile.about.isEmpty()
                               ? new TextLabel(QStringLiteral("No description yet — tell students and teachers what "
                                                              "your school is known for."),
                                               textStyle(Style::Small), &Brand::muted)
                               : new TextLabel(profile.about, textStyle(Style::Body), &Brand::ink);
        about->setObjectName(QStringLiteral("AboutText"));
        about->setMaxLines(0);
        l->addWidget(about);
        l->addSpacing(12);
        auto *rule = new Box(&Brand::rule, &Brand::rule, 0);
        rule->setFixedHeight(1);
        l->addWidget(rule);
        const QString phone = profile.showContact ? profile.phone : QString();
        const QString website = profile.showContact ? profile.website : QString();
        const QList<QPair<QString, QString>> rows = {{QStringLiteral("Board"), profile.board},
                                                     {QStringLiteral("Founded"), profile.founded},
                                                     {QStringLiteral("Address"), profile.fullAddress()},
                                                     {QStringLiteral("Phone"), phone},
                                                     {QStringLiteral("Website"), website}};
        for (const auto &[label, value] : rows) {
            if (value.isEmpty())
                continue;
            l->addSpacing(10);
            auto *row = new QHBoxLayout;
            row->setSpacing(0);
            auto *name = new TextLabel(label.toUpper(), textStyle(Style::Label), &Brand::muted);
            name->setFixedWidth(84);
            row->addWidget(name, 0, Qt::AlignTop);
            auto *v = new TextLabel(value, textStyle(Style::Small), &Brand::ink);
            v->setMaxLines(0);
            row->addWidget(v, 1);
            l->addLayout(row);
        }
        if (profile.contactHiddenButSet()) {
            l->addSpacing(12);
            l->addWidget(new Callout(QStringLiteral("Your phone and website are saved but kept off your public page."),
                                     QStringLiteral("lock")));
        }
    }

protected:
    void paintEvent(QPaintEvent *) override { paintCardFrame(this); }
};

class ManageRow : public QWidget {
public:
    ManageRow(const QString &title, const QString &value, QWidget *parent) : QWidget(parent)
    {
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(12, 10, 10, 10);
        l->setSpacing(8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(new TextLabel(title, textStyle(Style::Title), &Brand::ink));
        texts->addWidget(new TextLabel(value, textStyle(Style::Mono, 11), &Brand::muted));
        l->addLayout(texts, 1);
        l->addWidget(new IconBox(QStringLiteral("chevronRight"), 15, &Brand::muted), 0, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(brand(this).line, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

QWidget *manage(const InstituteStats &s)
{
    auto *content = new QWidget;
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(new ManageRow(QStringLiteral("Students"), QString::number(s.students) + QStringLiteral(" on the roll"),
                               content));
    l->addWidget(new ManageRow(QStringLiteral("Trainers & staff"),
                               QString::number(s.staff) + QStringLiteral(" employed"), content));
    l->addWidget(new ManageRow(QStringLiteral("Batches"),
                               QString::number(s.grades) + QStringLiteral(" grades this year"), content));
    l->addSpacing(2);
    auto *note = new TextLabel(QStringLiteral("Open these from the hub — this card is a summary, not a shortcut."),
                               textStyle(Style::Small), &Brand::muted);
    note->setMaxLines(0);
    l->addWidget(note);
    auto *card = new CollapseCard(QStringLiteral("Manage"), QString(), false, content);
    card->setObjectName(QStringLiteral("Manage"));
    return card;
}

} // namespace

ProfileView::ProfileView(InstituteProfile profile, std::function<void(InstituteProfile)> onChanged, QWidget *parent)
    : QWidget(parent), profile_(std::move(profile)), onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("ProfileView"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(new Identity(profile_, this));
    l->addWidget(atAGlance(profile_));
    l->addWidget(new About(profile_, this));
    l->addWidget(manage(profile_.institute));
}

} // namespace ilv
