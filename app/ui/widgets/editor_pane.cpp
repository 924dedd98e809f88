/*
 * Stacks a hidden message row over a two-page stack: page 0 holds the state, page 1 the scrolling
 * column. showContent() and showState() set the page and the row together, so going back to the
 * state also takes the message away. A new pane stands on page 0, as a stack shows the first page
 * added to it.
 */
#include "ui/widgets/editor_pane.h"

#include "ui/widgets/announce.h"
#include "ui/widgets/callout.h"
#include "ui/widgets/column.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/scroll_column.h"

#include <QApplication>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ilv {

EditorPane::EditorPane(const EditorPaneStyle &style, QWidget *state, QWidget *parent) : QWidget(parent)
{
    auto *l = ilv::column(this, {}, 0);
    messageRow_ = new QWidget;
    auto *ml = ilv::column(messageRow_, style.messageMargins, 0);
    message_ = Callout::failure(QString());
    addCentred(ml, message_, style.maxWidth, true);
    messageRow_->hide();
    l->addWidget(messageRow_);

    stack_ = new QStackedWidget;
    if (!state) {
        state = new QWidget;
        ilv::column(state, {}, 0)->addWidget(new Spinner, 0, Qt::AlignCenter);
    }
    stack_->addWidget(state);
    auto *host = new QWidget;
    const ScrollColumn page = makeScrollColumn(host, style.maxWidth, style.columnMargins);
    scroll_ = page.scroll;
    column_ = page.column;
    layout_ = page.layout;
    // Needs scroll_, so it waits for makeScrollColumn() although the message row was built first.
    alignOverBar(scroll_, ml, style.messageMargins);
    stack_->addWidget(host);
    l->addWidget(stack_, 1);
}

void EditorPane::showContent(const std::optional<QString> &message)
{
    stack_->setCurrentIndex(1);
    if (message)
        message_->setText(*message);
    // Read before setVisible() changes it. isHidden() is the row's own flag, so the answer holds
    // even while the pane itself is not on screen.
    const bool appears = messageRow_->isHidden() && message.has_value();
    messageRow_->setVisible(message.has_value());
    // The viewport shrinks under the message: the control that acted stays
    // in view.
    if (appears)
        if (QWidget *f = QApplication::focusWidget(); f && scroll_->isAncestorOf(f))
            bringIntoView(f);
}

void EditorPane::showState()
{
    stack_->setCurrentIndex(0);
    messageRow_->hide();
}

} // namespace ilv
