#pragma once
// Modal sheets and dialogs over a scrim, and the floating message.
//
// A sheet rises from the bottom of the window with the given content; the
// content answers through closeOverlay(), a click outside it or Esc answers
// none:
//
//     auto *content = new MySheet;              // calls closeOverlay(this, value)
//     showSheet(this, content, [this](std::optional<QVariant> r) { if (r) apply(*r); });
//     std::optional<QVariant> r = co_await showSheet(from, content);   // in a free coroutine
//
//     confirmDialog(this, "Remove grade", "...", "Remove", [this](bool yes) { if (yes) remove(); });
//     showMessage(this, QStringLiteral("Saved"));
//
// Callbacks run only while `from` still exists, on a later turn of the
// event loop. Without a frame a sheet or dialog answers none at once.

#include "ui/widgets/controls.h"

#include <QCoro/QCoroTask>
#include <QVariant>

#include <functional>
#include <optional>

namespace ilv {

[[nodiscard]] QCoro::Task<std::optional<QVariant>> showSheet(QWidget *from, QWidget *content);
void showSheet(QWidget *from, QWidget *content, std::function<void(std::optional<QVariant>)> done);

// A centred dialog card (`surface`) with the given content.
[[nodiscard]] QCoro::Task<std::optional<QVariant>> showDialog(QWidget *from, QWidget *content);

// Closes the sheet or dialog that `inside` lies in with `answer`.
bool closeOverlay(QWidget *inside, const QVariant &answer);
// Closes it answering none, as a click outside would.
bool dismissOverlay(QWidget *inside);

// The title in T::title, the message in T::body, "Cancel" and the action
// word upper-cased on a filled button. True only for the action button.
[[nodiscard]] QCoro::Task<bool> confirmDialog(QWidget *from, QString title, QString message, QString action);
void confirmDialog(QWidget *from, const QString &title, const QString &message, const QString &action,
                   std::function<void(bool)> done);

// The floating message at the bottom of the window; a new one replaces it.
void showMessage(QWidget *from, const QString &text);

// The title row of a sheet: the title upper-cased in T::label at 11, muted,
// 16 px left, above and right, 10 below, over a 1-px line rule.
QWidget *sheetTitle(const QString &title);

} // namespace ilv
