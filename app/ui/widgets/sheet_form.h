#pragma once
// A bottom-sheet form of text fields with one required field.
//
//     showSheetForm(this, QStringLiteral("Add work experience"),
//                   {{"institutionName", "Institution", "Oakvantry High School"}, ...}, "institutionName",
//                   [this](std::optional<form::Values> r) { if (r) send(form::toJson(*r)); });

#include "theme/tokens.h"
#include "ui/widgets/form_fields.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ilv::form {

// One text field of a sheet form.
struct SheetEntry {
    QString key;
    QString label;
    QString hint;
    bool multiline = false;
};

// The sizes of the sheet form.
struct SheetFormMetrics {
    static constexpr int kPad = 16;
    static constexpr double kTitleSize = TextSize::headline;
    static constexpr int kClose = 16;
    static constexpr int kTitleGap = 10;
    static constexpr int kErrorGap = 12;
    static constexpr int kSaveHeight = 46;
};

// A bottom-sheet form of text fields: the title with a close button, the
// error while set, one Field per entry and SAVE. SAVE with the required
// field blank (after trimming) shows "<label of the first entry> is
// required." and stays; otherwise it answers every key with its trimmed
// text. The close button, Esc and the scrim answer none.
class SheetForm : public QWidget {
    Q_OBJECT
public:
    SheetForm(const QString &title, const QList<SheetEntry> &fields, const QString &requiredKey,
              QWidget *parent = nullptr);

    QString error() const { return error_; }
    // Every key with its trimmed text, in the order of the fields.
    Values values() const;
    void save();

    QSize sizeHint() const override;

private:
    void _setError(const QString &error);

    QList<SheetEntry> fields_;
    QString requiredKey_;
    Holders c_;
    QString error_;
    ErrorSlot *errorSlot_;
    QWidget *column_;
};

// Opens a SheetForm as a sheet that may take most of the window's height.
[[nodiscard]] QCoro::Task<std::optional<Values>> showSheetForm(QWidget *from, QString title, QList<SheetEntry> fields,
                                                               QString requiredKey);
void showSheetForm(QWidget *from, const QString &title, const QList<SheetEntry> &fields, const QString &requiredKey,
                   std::function<void(std::optional<Values>)> done);

} // namespace ilv::form
