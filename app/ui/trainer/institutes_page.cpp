#include "ui/trainer/institutes_page.h"

#include "core/async.h"
#include "core/config.h"
#include "services/institutes_service.h"
#include "state/app_scope.h"
#include "ui/widgets/common.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/root_frame.h"
#include "ui/widgets/scroll_column.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace ilv {

namespace {

TextLabel *oneLine(const QString &text, const TextStyle &style)
{
    auto *label = new TextLabel(text, style);
    label->setMaxLines(1);
    return label;
}

// A square with the cap icon: accent for a current institute.
class CapSquare : public QWidget {
public:
    CapSquare(int size, int icon, bool current, QWidget *parent = nullptr)
        : QWidget(parent), icon_(icon), current_(current)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrandTokens &b = BrandContext::brand(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, rect(), 8, current_ ? b.accent : b.sunken, current_ ? b.accent : b.line);
        const QRectF box((width() - icon_) / 2.0, (height() - icon_) / 2.0, icon_, icon_);
        paintIcon(p, Icon::cap, box, current_ ? b.onAccent : b.ink2);
    }

private:
    int icon_;
    bool current_;
};

QString subtitleOf(const MyInstitute &m)
{
    QStringList parts;
    for (const QString &part : {m.period(), m.detail, m.role})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" · "));
}

// Details, the web note and COPY PAGE LINK, on a card of its own that
// floats clear of the window's edges over a transparent sheet.
class InstituteSheet : public QWidget {
public:
    static constexpr int kMargin = 12;

    explicit InstituteSheet(const MyInstitute &m, QWidget *parent = nullptr) : QWidget(parent), slug_(m.slug)
    {
        setObjectName(QStringLiteral("InstituteSheet"));
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
        card_ = new Card;
        card_->setObjectName(QStringLiteral("InstituteSheetCard"));
        card_->setRadius(14);
        outer->addWidget(card_);
        auto *l = new QVBoxLayout(card_);
        l->setContentsMargins(18, 18, 18, 18);
        l->setSpacing(0);
        auto *head = new QHBoxLayout;
        head->setSpacing(12);
        head->addWidget(new CapSquare(40, 20, true), 0, Qt::AlignTop);
        auto *titles = new QVBoxLayout;
        titles->setSpacing(3);
        titles->addWidget(new TextLabel(m.name, T::title(ColorRole::ink).withSize(15)));
        titles->addWidget(
            oneLine(m.current ? QStringLiteral("Current") : QStringLiteral("Previous"), T::label(ColorRole::muted, 9)));
        head->addLayout(titles, 1);
        l->addLayout(head);
        const QList<QPair<QString, QString>> rows = {{QStringLiteral("Role"), m.role},
                                                     {QStringLiteral("Period"), m.period()},
                                                     {QStringLiteral("Detail"), m.detail}};
        for (const auto &[label, value] : rows) {
            if (value.isEmpty())
                continue;
            l->addSpacing(10);
            auto *row = new QHBoxLayout;
            row->setSpacing(0);
            auto *name = oneLine(label.toUpper(), T::label(ColorRole::muted, 9));
            name->setFixedWidth(68);
            row->addWidget(name, 0, Qt::AlignTop);
            row->addWidget(new TextLabel(value, T::small(ColorRole::ink)), 1);
            l->addLayout(row);
        }
        l->addSpacing(16);
        l->addWidget(new Callout(QStringLiteral("Your tasks, progress and marks at this school are on the web."),
                                 Icon::monitor));
        l->addSpacing(14);
        auto *copy = new Button(QStringLiteral("COPY PAGE LINK"), Button::Outlined);
        copy->setIcon(Icon::globe, 14);
        copy->setFixedHeight(46);
        l->addWidget(copy);
        connect(copy, &QAbstractButton::clicked, this, &InstituteSheet::_copy);
    }

protected:
    // The margin around the card is outside it, as the scrim is.
    void mousePressEvent(QMouseEvent *e) override
    {
        if (!card_->geometry().contains(e->position().toPoint()))
            dismissOverlay(this);
        e->accept();
    }

private:
    void _copy()
    {
        // The sheet goes before the message shows: hold the frame first.
        QPointer<RootFrame> frame = RootFrame::of(this);
        QGuiApplication::clipboard()->setText(institutePageLink(slug_));
        dismissOverlay(this);
        if (frame)
            showMessage(frame, QStringLiteral("Institute page link copied."));
    }

    QString slug_;
    Card *card_;
};

// One institute; only one with a public page reacts to a tap.
class InstituteCard : public Tappable {
public:
    explicit InstituteCard(const MyInstitute &m, QWidget *parent = nullptr) : Tappable(parent), institute_(m)
    {
        setObjectName(QStringLiteral("InstituteCard"));
        setText(m.name);
        // As wide as the column gives, as tall as the wrapped texts need.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(14, 12, 14, 12);
        l->setSpacing(12);
        l->addWidget(new CapSquare(44, 21, m.current), 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto *head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(oneLine(m.name, T::title(ColorRole::ink)), 0);
        auto *tag = m.current ? new Tag(QStringLiteral("current"), TagTone::solid)
                              : new Tag(QStringLiteral("previous"), TagTone::quiet);
        // The name gives way first; the tag keeps its whole word.
        tag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        head->addWidget(tag, 0, Qt::AlignVCenter);
        head->addStretch(1);
        texts->addLayout(head);
        if (const QString sub = subtitleOf(m); !sub.isEmpty()) {
            auto *subtitle = new TextLabel(sub, T::small(ColorRole::muted));
            subtitle->setObjectName(QStringLiteral("InstituteSubtitle"));
            subtitle->setMaxLines(2);
            texts->addWidget(subtitle);
        }
        l->addLayout(texts, 1);
        if (!m.slug.isEmpty()) {
            l->addWidget(new IlvIcon(Icon::arrowRight, 15, ColorRole::muted), 0, Qt::AlignVCenter);
            connect(this, &QAbstractButton::clicked, this, &InstituteCard::_open);
        } else {
            auto *off = new QHBoxLayout;
            off->setSpacing(4);
            off->addWidget(new IlvIcon(Icon::lock, 11, ColorRole::muted), 0, Qt::AlignVCenter);
            off->addWidget(oneLine(QStringLiteral("NOT ON ILVARAN"), T::label(ColorRole::muted, 8)), 0,
                           Qt::AlignVCenter);
            l->addLayout(off);
            // Nothing to open: no tap, no focus stop, no pointing hand.
            setFocusPolicy(Qt::NoFocus);
            setAttribute(Qt::WA_TransparentForMouseEvents);
            unsetCursor();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrandTokens &b = BrandContext::brand(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, rect(), 10, b.surface, institute_.current ? b.ink : b.line);
        paintFocusRing(p, rect(), 10);
    }

private:
    void _open()
    {
        if (!institute_.slug.isEmpty())
            run(this, showTallSheet(this, new InstituteSheet(institute_)), [](Outcome<std::optional<QVariant>>) {});
    }

    MyInstitute institute_;
};

} // namespace

QString institutePageLink(const QString &slug)
{
    return AppConfig::publicWeb() + QStringLiteral("/institutes/") + QString::fromLatin1(QUrl::toPercentEncoding(slug));
}

InstitutesPage::InstitutesPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InstitutesPage"));
    const ScrollColumn page = makeScrollColumn(this, 640, {20, 28, 20, 104}); // room for the floating bar
    QVBoxLayout *l = page.layout;
    l->addWidget(new TextLabel(QStringLiteral("Institutes"), T::display(ColorRole::ink)));
    l->addSpacing(4);
    l->addWidget(
        new TextLabel(QStringLiteral("The schools you teach at, past and present."), T::small(ColorRole::muted)));
    l->addSpacing(20);
    slot_ = new QVBoxLayout;
    slot_->setContentsMargins(0, 0, 0, 0);
    slot_->setSpacing(0);
    l->addLayout(slot_);
    l->addStretch();
    _show();
    run(this, lookup<InstitutesService>(this).mine(), [this](Outcome<QList<MyInstitute>> r) {
        // Every failure, a refusal included, reads the same here.
        if (r.ok())
            institutes_ = std::move(r.value());
        else
            failed_ = true;
        _show();
    });
}

void InstitutesPage::_show()
{
    if (shown_) {
        slot_->removeWidget(shown_);
        shown_->deleteLater();
    }
    if (!institutes_ && failed_) {
        shown_ = new EmptyNote(QStringLiteral("Could not load your institutes."));
    } else if (!institutes_) {
        shown_ = new QWidget;
        auto *sl = new QVBoxLayout(shown_);
        sl->setContentsMargins(0, 24, 0, 24);
        sl->addWidget(new Spinner, 0, Qt::AlignCenter);
    } else if (institutes_->isEmpty()) {
        shown_ = new EmptyNote(QStringLiteral("You're not linked to any institute yet. When a school adds you to "
                                              "its staff, it appears here."));
    } else {
        shown_ = new QWidget;
        shown_->setObjectName(QStringLiteral("InstituteGroups"));
        auto *gl = new QVBoxLayout(shown_);
        gl->setContentsMargins(0, 0, 0, 0);
        gl->setSpacing(0);
        for (const bool current : {true, false}) {
            bool labelled = false;
            for (const MyInstitute &m : std::as_const(*institutes_)) {
                if (m.current != current)
                    continue;
                if (!labelled) {
                    if (gl->count() > 0)
                        gl->addSpacing(14);
                    gl->addWidget(new SectionLabel(current ? QStringLiteral("Current") : QStringLiteral("Previous")));
                    gl->addSpacing(10);
                    labelled = true;
                } else {
                    gl->addSpacing(8);
                }
                gl->addWidget(new InstituteCard(m));
            }
        }
    }
    slot_->addWidget(shown_);
}

} // namespace ilv
