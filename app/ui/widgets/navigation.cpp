#include "ui/widgets/navigation.h"

#include "core/async.h"
#include "ui/widgets/root_frame.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace ilv {

// Page

Page::Page(const QString &title, QWidget *parent) : QWidget(parent), body_(new QWidget), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(body_, 1);
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape_->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape_, &QShortcut::activated, this, [this] {
        if (nav::depth(this) > 1)
            back();
    });
    if (!title.isEmpty())
        setTitle(title);
}

void Page::setTitle(const QString &title)
{
    title_ = title;
    if (!titleBar_) {
        titleBar_ = new TitleBar(title, true);
        layout_->insertWidget(0, titleBar_);
        connect(titleBar_, &TitleBar::backClicked, this, [this] { back(); });
    } else {
        titleBar_->setTitle(title);
    }
}

void Page::back() { nav::pop(this); }

void Page::presentAsDialog()
{
    if (!titleBar_)
        setTitle(title_);
    titleBar_->setClosesDialog();
}

// TitleBar

TitleBar::TitleBar(const QString &title, bool withBack, QWidget *parent)
    : QWidget(parent),
      back_(new IconButton(Icon::arrowRight, QStringLiteral("Back"), {.size = 20, .color = ColorRole::ink})),
      title_(new TextLabel(title, T::title(ColorRole::ink).withSize(16)))
{
    setFixedHeight(kHeight);
    back_->setRotation(180);
    if (!withBack)
        back_->hide();
    title_->setMaxLines(1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 12, 1);
    row->setSpacing(6);
    row->addWidget(back_);
    row->addSpacing(withBack ? 2 : 8);
    row->addWidget(title_, 1);
    actions_ = new QHBoxLayout;
    actions_->setSpacing(6);
    row->addLayout(actions_);
    connect(back_, &QAbstractButton::clicked, this, &TitleBar::backClicked);
}

void TitleBar::setTitle(const QString &title) { title_->setText(title); }
QString TitleBar::title() const { return title_->text(); }
void TitleBar::setBackVisible(bool on) { back_->setVisible(on); }

void TitleBar::setClosesDialog()
{
    back_->setGlyph(Icon::cross, QStringLiteral("Close"));
    back_->setRotation(0);
}
void TitleBar::addAction(QWidget *action) { actions_->addWidget(action); }

void TitleBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    p.fillRect(rect(), b.paper);
    p.fillRect(QRect(0, height() - 1, width(), 1), b.line);
}

// nav

namespace nav {

namespace {
std::shared_ptr<NavAnswer> start(QWidget *from, Page *page)
{
    RootFrame *frame = RootFrame::of(from);
    if (!frame) {
        delete page;
        auto none = std::make_shared<NavAnswer>();
        none->complete(QVariant());
        return none;
    }
    return frame->stack()->push(page);
}

QCoro::Task<QVariant> awaitAnswer(std::shared_ptr<NavAnswer> answer) { co_return co_await answer->wait(); }

QCoro::Task<> awaitClose(std::shared_ptr<NavAnswer> answer) { co_await answer->wait(); }
} // namespace

QCoro::Task<QVariant> detail::answerOf(QWidget *from, Page *page) { return awaitAnswer(start(from, page)); }

QCoro::Task<> push(QWidget *from, Page *page) { return awaitClose(start(from, page)); }

void push(QWidget *from, Page *page, std::function<void()> closed)
{
    run(from, push(from, page), [closed = std::move(closed)](Outcome<void> r) {
        if (r.ok() && closed)
            closed();
    });
}

void show(QWidget *from, Page *page) { start(from, page); }

bool pop(QWidget *page, const QVariant &result)
{
    RootFrame *frame = RootFrame::of(page);
    if (!frame)
        return false;
    for (QWidget *w = page; w; w = w->parentWidget())
        if (qobject_cast<Page *>(w) && frame->stack()->pop(w, result))
            return true;
    return false;
}

int depth(const QWidget *from)
{
    RootFrame *frame = RootFrame::of(from);
    return frame ? frame->stack()->depth() : 0;
}

} // namespace nav

} // namespace ilv
