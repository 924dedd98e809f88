#pragma once
// Modal sheets and dialogs over a scrim, and the floating message.
//
// A sheet rises from the bottom of the window with the given content; the
// content answers through closeOverlay() (or answerOverlay() for a typed
// value), a click outside it or Esc answers none:
//
//     auto *content = new MySheet;              // calls answerOverlay(this, QString(...))
//     showSheet<QString>(this, content, [this](std::optional<QString> r) { if (r) apply(*r); });
//     std::optional<QVariant> r = co_await showSheet(from, content);   // in a free coroutine
//
//     confirmDialog(this, "Remove grade", "...", "Remove", [this](bool yes) { if (yes) remove(); });
//     showMessage(this, QStringLiteral("Saved"));
//
// Callbacks follow the contract of core/async.h: a later turn of the event
// loop, only while `from` still exists, and nothing when the frame itself
// goes (an awaiting coroutine gets Abandoned). Without a frame a sheet or
// dialog answers none.

#include "core/async.h"
#include "ui/widgets/controls.h"

#include <QCoro/QCoroTask>
#include <QScrollArea>
#include <QVariant>

#include <functional>
#include <optional>
#include <type_traits>

namespace ilv {

[[nodiscard]] QCoro::Task<std::optional<QVariant>> showSheet(QWidget *from, QWidget *content);
void showSheet(QWidget *from, QWidget *content, std::function<void(std::optional<QVariant>)> done);

namespace detail {
template <typename T> QCoro::Task<std::optional<T>> typedAnswer(QCoro::Task<std::optional<QVariant>> raw)
{
    const std::optional<QVariant> v = co_await std::move(raw);
    if (!v || v->metaType() != QMetaType::fromType<T>())
        co_return std::nullopt;
    co_return v->value<T>();
}
} // namespace detail

// The typed forms: none when dismissed or answered with another type.
template <typename T> [[nodiscard]] QCoro::Task<std::optional<T>> showSheet(QWidget *from, QWidget *content)
{
    return detail::typedAnswer<T>(showSheet(from, content));
}
template <typename T>
void showSheet(QWidget *from, QWidget *content, std::type_identity_t<std::function<void(std::optional<T>)>> done)
{
    within(from).run(showSheet<T>(from, content), [done = std::move(done)](Outcome<std::optional<T>> r) {
        if (r.ok() && done)
            done(std::move(r.value()));
    });
}

// A sheet that may take the whole height of the window, on a transparent
// panel: `content` paints its own surface and says its height by sizeHint.
[[nodiscard]] QCoro::Task<std::optional<QVariant>> showTallSheet(QWidget *from, QWidget *content);

// A centred dialog card (`surface`) with the given content.
[[nodiscard]] QCoro::Task<std::optional<QVariant>> showDialog(QWidget *from, QWidget *content);

// Closes the sheet or dialog that `inside` lies in with `answer`.
bool closeOverlay(QWidget *inside, const QVariant &answer);
// The same with a typed answer, as showSheet<T> reads it.
template <typename T> bool answerOverlay(QWidget *inside, T answer)
{
    return closeOverlay(inside, QVariant::fromValue(std::move(answer)));
}
// Closes it answering none, as a click outside would.
bool dismissOverlay(QWidget *inside);

struct ConfirmOptions {
    // The text button's word, as written.
    QString cancel = QStringLiteral("Cancel");
    // Starts with the focus on the action rather than on the text button.
    bool focusAction = false;
    // The dialog's object name.
    QString name;
};

// The title in T::title, the message in T::body, the text button and the
// action word upper-cased on a filled button. True only for the action
// button.
[[nodiscard]] QCoro::Task<bool> confirmDialog(QWidget *from, QString title, QString message, QString action,
                                              ConfirmOptions options = {});
void confirmDialog(QWidget *from, const QString &title, const QString &message, const QString &action,
                   std::function<void(bool)> done);

// The floating message at the bottom of the window; a new one replaces it.
void showMessage(QWidget *from, const QString &text);

// The title row of a sheet: the title upper-cased in T::label at 11, muted,
// 16 px left, above and right, 10 below, over a 1-px line rule.
QWidget *sheetTitle(const QString &title);

// A frameless scroll area as tall as its content wants, so a sheet is no
// taller than its rows; beyond the sheet's height it scrolls.
class FitScroll : public QScrollArea {
public:
    explicit FitScroll(QWidget *content);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {100, 0}; }
};

} // namespace ilv
