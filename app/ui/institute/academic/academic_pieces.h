#pragma once
// Small pieces the academic screens share: the tab strip UnderlineTabs with
// its Tab, the student line StudentRow, and the loading placeholder
// Skeleton. The confirmation dialog is the kit's confirmDialog
// (ui/widgets/overlays.h).
//
//     auto *tabs = new UnderlineTabs({{"all", "All", 48}, {"A", "Sec A", 12}}, "all",
//                                    [this](const QString &key) { select(key); });
//     layout->addWidget(new StudentRow(student, /*showSection=*/true));
//     layout->addWidget(studentRows(section.students, false, 8));

#include "models/batch.h"
#include "ui/widgets/box.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/overlays.h"

#include <QLayout>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace ilv {

class Tag;
class TextLabel;

// A tappable area holding display children (which let mouse events
// through), named by `name`; a faint `sunken` wash on hover.
class TapArea : public Tappable {
    Q_OBJECT
public:
    explicit TapArea(const QString &name, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;
};

// One tab: the label in T::title at 12.5 (ink when selected, muted
// otherwise) over a 2-px ink underline when selected, and the count as a
// Tag after it (solid when selected, quiet otherwise).
class Tab : public Tappable {
    Q_OBJECT
public:
    Tab(const QString &label, std::optional<qint64> count, bool selected, QWidget *parent = nullptr);
    bool isSelected() const { return selected_; }
    Tag *countTag() const { return count_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString label_;
    bool selected_;
    Tag *count_ = nullptr;
    TextLabel *text_;
};

// A horizontally scrolling row of tabs over a 1-px line rule. It keeps no
// state: a tap tells the callback its key, and the caller decides.
class UnderlineTabs : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString key;
        QString label;
        std::optional<qint64> count;
    };

    UnderlineTabs(QList<Item> items, const QString &selected, std::function<void(const QString &)> onTap,
                  QWidget *parent = nullptr);
    QList<Tab *> tabs() const { return tabs_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<Tab *> tabs_;
};

// One student in a bordered `surface` box: avatar, name, the identifier /
// roll / section line, and the active or inactive tag.
class StudentRow : public Box {
    Q_OBJECT
public:
    StudentRow(const BatchStudent &student, bool showSection, QWidget *parent = nullptr);
    // The second line as shown; empty when there is none.
    static QString detailLine(const BatchStudent &student, bool showSection);
};

// Student rows one below the other, `gap` apart, made only near the screen
// (a section of hundreds shows at once).
QWidget *studentRows(const QList<BatchStudent> &students, bool showSection, int gap);

// A 56-px `sunken` box rounded 8 px, as wide as its place.
class Skeleton : public QWidget {
    Q_OBJECT
public:
    explicit Skeleton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {120, 56}; }

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace ilv
