#pragma once
// Input rows that add one entry: a name (AddRow) or a topic name with its
// hours (TopicAddRow). They keep no record: the cleaned input goes to the
// owner's callback and the row clears itself.
//
//     auto *row = new AddRow(QStringLiteral("Chapter name"), [c](const QString &name) { ... });
//     auto *topics = new TopicAddRow([c](const QString &name, qint64 hours) { ... });

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLineEdit;

namespace ilv {

class AddRow : public QWidget {
    Q_OBJECT
public:
    using OnAdd = std::function<void(const QString &)>;

    // Normal rows are 46 px high, compact ones (inside cards) 40 px.
    AddRow(const QString &hint, OnAdd onAdd, bool compact = false, QWidget *parent = nullptr);

    QLineEdit *field() const { return field_; }
    QAbstractButton *button() const { return button_; }
    bool isCompact() const { return compact_; }
    // What screen readers hear: the field by what it takes (by default the
    // hint without its example), the button by what it adds ("Add chapter").
    void setNames(const QString &field, const QString &button);
    // "Grade name (e.g. Grade 1)" → "Grade name".
    static QString nameOfHint(const QString &hint);

    // The trimmed name goes to onAdd and the field is cleared; a blank name
    // does nothing and the field keeps what it holds.
    void submit();
    // Off: the field keeps the name after onAdd until the owner clears it
    // (once the service has taken it).
    void setClearsOnAdd(bool on) { clears_ = on; }
    // The trimmed name in the field.
    QString text() const;
    void clearText();

private:
    OnAdd onAdd_;
    bool compact_;
    bool clears_ = true;
    QLineEdit *field_;
    QAbstractButton *button_;
};

class TopicAddRow : public QWidget {
    Q_OBJECT
public:
    using OnAdd = std::function<void(const QString &, qint64)>;

    explicit TopicAddRow(OnAdd onAdd, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return name_; }
    QLineEdit *hoursField() const { return hours_; }
    QAbstractButton *button() const { return button_; }
    // Names the row's fields and button after what it adds to ("Topic of
    // Fractions", "Add topic to Fractions").
    void setContext(const QString &owner);

    // A signed whole number, saturated beyond the 64-bit range; anything
    // else (blank, fractions, words) is 0.
    static qint64 parseHours(const QString &text);

    // Enter in the hours field or the button. A blank name does nothing and
    // both fields keep what they hold.
    void submit();

private:
    OnAdd onAdd_;
    QLineEdit *name_;
    QLineEdit *hours_;
    QAbstractButton *button_;
};

} // namespace ilv
