#include "ui/institute/examcell/exam_cell_page.h"

#include "services/exam_service.h"
#include "state/app_scope.h"
#include "state/exam_controller.h"
#include "theme/spacing.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/institute/examcell/exam_management.h"
#include "ui/widgets/common.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/root_frame.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/side_strip.h"
#include "ui/widgets/underline_tabs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ilv {

namespace {

// The body's column: at most this wide, centred, with at least kSide beside it.
constexpr int kColumn = 760;
constexpr int kSide = 16;

const QStringList &tabLabels()
{
    static const QStringList l = {QStringLiteral("Question papers"), QStringLiteral("Question banks"),
                                  QStringLiteral("Exam management")};
    return l;
}

// A tab whose feature lives on the web: an open book, the title with a
// "web" tag, and the text, centred.
QWidget *webOnly(const QString &title, const QString &text)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("WebOnly"));
    auto *outer = new QVBoxLayout(w);
    outer->setContentsMargins(32, 32, 32, 96);
    outer->addStretch(1);
    auto *icon = new IlvIcon(Icon::hubBook, 30, ColorRole::muted);
    outer->addWidget(icon, 0, Qt::AlignHCenter);
    outer->addSpacing(Space::ml);
    auto *titleRow = new QWidget;
    auto *tl = new QHBoxLayout(titleRow);
    tl->setContentsMargins({});
    tl->setSpacing(Space::s);
    auto *name = new TextLabel(title, T::title(ColorRole::ink));
    name->setMaxLines(1);
    name->setWrapping(false);
    tl->addWidget(name, 0, Qt::AlignVCenter);
    tl->addWidget(new Tag(QStringLiteral("web"), TagTone::outline), 0, Qt::AlignVCenter);
    outer->addWidget(titleRow, 0, Qt::AlignHCenter);
    outer->addSpacing(Space::s);
    auto *body = new TextLabel(text, T::small(ColorRole::muted));
    body->setAlignment(Qt::AlignHCenter);
    addCentred(outer, body, 420);
    outer->addStretch(2);
    return w;
}

} // namespace

ExamCellPage::ExamCellPage(QWidget *parent)
    : Page(QStringLiteral("Exam Cell"), parent), c_(new ExamController(lookup<ExamService>(this), this))
{
    setObjectName(QStringLiteral("ExamCellPage"));
    layout_ = new QVBoxLayout(body());
    layout_->setContentsMargins({});
    layout_->setSpacing(0);
    showTab(2);
    within(this).run(c_->load(), [](Outcome<void>) {});
}

ExamCellPage::~ExamCellPage()
{
    c_->dispose();
    // Changes still out when the screen goes are heard to their end from
    // the window: an exam that was not added is told in its message.
    RootFrame *frame = RootFrame::of(this);
    if (c_->idle() || !frame)
        return;
    c_->setParent(frame);
    connect(c_, &ExamController::addFailed, frame,
            [frame](const QString &year, const QString &grade, const QString &name, bool uncertain) {
                const QString of = QStringLiteral("Grade ") + grade + QStringLiteral(" (") + year + QLatin1Char(')');
                showMessage(frame, uncertain ? QStringLiteral("No answer came for the exam \u201c") + name +
                                                   QStringLiteral("\u201d of ") + of +
                                                   QStringLiteral(": it may or may not have been added.")
                                             : QStringLiteral("The exam \u201c") + name +
                                                   QStringLiteral("\u201d was not added to ") + of + QLatin1Char('.'));
            });
    connect(c_, &ExamController::settled, c_, &QObject::deleteLater);
}

void ExamCellPage::showTab(int tab)
{
    if (tab < 0 || tab > 2 || (tab == tab_ && content_))
        return;
    tab_ = tab;
    const bool focused = tabs_ && tabs_->isAncestorOf(QApplication::focusWidget());
    for (QPointer<QWidget> *w : {&tabs_, &content_})
        if (*w) {
            (*w)->hide();
            (*w)->deleteLater(); // a tab may be emitting the click that led here
            *w = nullptr;
        }
    QList<UnderlineTabs::Item> items;
    for (int i = 0; i < tabLabels().size(); ++i)
        items.push_back({QString::number(i), tabLabels()[i].toUpper(), std::nullopt});
    auto *tabs = new UnderlineTabs(items, QString::number(tab), [this](const QString &key) { showTab(key.toInt()); });
    tabs->setObjectName(QStringLiteral("ExamCellTabs"));
    tabs_ = tabs;
    _alignTabs();
    layout_->addWidget(tabs);
    switch (tab) {
    case 0:
        content_ = webOnly(QStringLiteral("Question papers"),
                           QStringLiteral("Building and printing question papers happens on the web \u2014 it needs "
                                          "a wide canvas and export."));
        break;
    case 1:
        content_ = webOnly(QStringLiteral("Question banks"),
                           QStringLiteral("Question banks, mock tests and revision are the marketplace side \u2014 "
                                          "browsed and taken on the web."));
        break;
    default:
        // Built anew: its year and grade cards start closed.
        content_ = new ExamManagement(*c_);
        break;
    }
    layout_->addWidget(content_, 1);
    tabs->show();
    content_->show();
    if (focused)
        tabs->tabs().at(tab)->setFocus(Qt::OtherFocusReason);
}

void ExamCellPage::resizeEvent(QResizeEvent *e)
{
    Page::resizeEvent(e);
    _alignTabs();
}

void ExamCellPage::_alignTabs()
{
    // The rule under the tabs spans the page; the tabs start where the
    // cards below them do. Tabs wider than the column are centred on the
    // page, in its side margins, so that every label shows whole. On a page
    // narrower than the tabs the strip keeps the shown tab in view, clear of
    // the arrows, and scrolls to the rest.
    if (!tabs_)
        return;
    int side = std::max(kSide, (width() - kColumn) / 2);
    auto *strip = tabs_->findChild<SideStrip *>();
    if (strip && strip->widget()) {
        const int natural = strip->widget()->sizeHint().width();
        if (natural <= width() && natural > width() - 2 * side)
            side = (width() - natural) / 2;
    }
    tabs_->setContentsMargins(side, Space::xxs, side, 0);
}

} // namespace ilv
