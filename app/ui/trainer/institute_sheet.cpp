/*
 * Builds a sheet with the details of one institute and a button that copies the link to its public
 * page. The content sits in a card within a margin, and a press on that margin closes the sheet.
 * Copying also closes it, and the confirmation then appears on the frame the sheet belonged to.
 */
#include "ui/trainer/institute_sheet.h"

#include "core/config.h"
#include "theme/spacing.h"
#include "ui/widgets/icon_square.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/common.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/root_frame.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace ilv {

namespace {

} // namespace

QString institutePageLink(const QString &slug)
{
    // Encoding the slug keeps it a single path segment: "a b" becomes "a%20b" and "a/b" becomes
    // "a%2Fb". The result is plain ASCII, so reading it as Latin-1 loses nothing.
    return AppConfig::publicWeb() + QStringLiteral("/institutes/") + QString::fromLatin1(QUrl::toPercentEncoding(slug));
}

// The slug is stored because the copy button needs it after construction, when `m` may no longer
// exist.
InstituteSheet::InstituteSheet(const MyInstitute &m, QWidget *parent) : QWidget(parent), slug_(m.slug)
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
    head->setSpacing(Space::m);
    head->addWidget(new IconSquare(Icon::cap, accentSquare(40, 20)), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    auto *title = new TextLabel(m.name, T::title(ColorRole::ink).withSize(TextSize::heading));
    a11y::markOverlayTitle(title, m.name);
    titles->addWidget(title);
    titles->addWidget(TextLabel::oneLine(m.current ? QStringLiteral("Current") : QStringLiteral("Previous"),
                                         T::label(ColorRole::muted, TextSize::caption)));
    head->addLayout(titles, 1);
    l->addLayout(head);
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("Role"), m.role}, {QStringLiteral("Period"), m.period()}, {QStringLiteral("Detail"), m.detail}};
    for (const auto &[label, value] : rows) {
        // An empty value drops its row, label included. The check comes before the spacing is
        // added, so a missing period leaves no gap between role and detail.
        if (value.isEmpty())
            continue;
        l->addSpacing(Space::sm);
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        auto *name = TextLabel::oneLine(label.toUpper(), T::label(ColorRole::muted, TextSize::caption));
        // One fixed width for the row names makes the values start in the same column.
        name->setFixedWidth(68);
        row->addWidget(name, 0, Qt::AlignTop);
        // The value takes the remaining width.
        row->addWidget(new TextLabel(value, T::small(ColorRole::ink)), 1);
        l->addLayout(row);
    }
    l->addSpacing(Space::l);
    l->addWidget(
        new Callout(QStringLiteral("Your tasks, progress and marks at this school are on the web."), Icon::monitor));
    l->addSpacing(Space::ml);
    auto *copy = new Button(QStringLiteral("COPY PAGE LINK"), Button::Outlined);
    copy->setIcon(Icon::globe, 14);
    copy->setFixedHeight(46);
    l->addWidget(copy);
    connect(copy, &QAbstractButton::clicked, this, &InstituteSheet::_copy);
}

void InstituteSheet::mousePressEvent(QMouseEvent *e)
{
    // The card is a direct child of the sheet, so its geometry and the event position share the
    // same coordinates.
    if (!card_->geometry().contains(e->position().toPoint()))
        dismissOverlay(this);
    // Accepted in both cases, so a press on the sheet does not travel on to its parent.
    e->accept();
}

void InstituteSheet::_copy()
{
    // The sheet goes before the message shows: hold the frame first.
    QPointer<RootFrame> frame = RootFrame::of(this);
    // The link is built from slug_ while the sheet is still open, before it is dismissed.
    QGuiApplication::clipboard()->setText(institutePageLink(slug_));
    dismissOverlay(this);
    // The guarded pointer is null if no frame was found or if it has been destroyed meanwhile; the
    // link is still copied, just without a message.
    if (frame)
        showMessage(frame, QStringLiteral("Institute page link copied."));
}

} // namespace ilv
