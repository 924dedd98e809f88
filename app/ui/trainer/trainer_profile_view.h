#pragma once
// The trainer's profile as institutions and students see it (read-only),
// and the editable store settings under it on the account page.

#include "models/trainer_profile.h"
#include "state/busy_keys.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace ilv {

class Button;
class Input;
class LazyFlow;
class TextLabel;

// The copied link of a store: no scheme, the slug as the last path segment.
QString storeLink(const QString &slug);

// Identity with the ID and STORE chips, about, expertise, teaching
// experience and achievements, one card under the other.
class TrainerProfileView : public QWidget {
    Q_OBJECT
public:
    explicit TrainerProfileView(const TrainerProfile &profile, QWidget *parent = nullptr);
};

// Store name, categories and UPI id, saved together. The card's values are
// its own from creation on: a later record changes nothing.
class StoreSettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit StoreSettingsCard(const StoreSettings &settings, QWidget *parent = nullptr);

    // "^[\w.\-]{2,}@[a-zA-Z]{2,}$" over ASCII, on the trimmed text; empty passes.
    static bool upiLooksValid(const QString &trimmed);

    QStringList categories() const { return list_->categories; }
    QString storeSlug() const { return slug_; }
    bool isSaving() const { return !saving_.isEmpty(); }
    // The text beside the save button; none when empty.
    QString message() const { return message_.value_or(QString()); }
    bool succeeded() const { return success_; }

private:
    void _addCategory();
    void _removeCategory(const QString &text);
    void _save();
    // Sends the list as it is now, and again while it changes under the
    // save, also after the card has gone.
    void _send(const QString &name, const QString &upi);
    void _setCategories(const QStringList &categories);
    // `removed`: the place of a category just removed.
    void _showChips(int removed = -1);
    void _orderTabs();
    void _showState();

    Input *name_;
    Input *upi_;
    Input *newCat_;
    // The list and its count of edits, shared with the save on its way, so
    // that a save answered after the card went still sends the edits made
    // while it ran.
    struct List {
        QStringList categories;
        int edits = 0;
    };
    std::shared_ptr<List> list_;
    // Each category's chip size, measured once.
    QList<QSize> chipSizes_;
    QString slug_;
    BusyKeys saving_;
    std::optional<QString> message_;
    bool success_ = false;

    TextLabel *slugLine_;
    LazyFlow *chips_;
    TextLabel *noCategories_;
    Button *addButton_;
    Button *saveButton_;
    TextLabel *messageLabel_;
};

} // namespace ilv
