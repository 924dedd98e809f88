#pragma once
// Small pieces the academic screens share: the tap area TapArea, the student
// line StudentRow, and the loading placeholder Skeleton. The confirmation
// dialog is the kit's confirmDialog (ui/widgets/overlays.h), the tab strip
// the kit's UnderlineTabs (ui/widgets/underline_tabs.h).
//
//     layout->addWidget(new StudentRow(student, /*showSection=*/true));
//     layout->addWidget(studentRows(section.students, false, 8));

#include "models/batch.h"
#include "ui/widgets/box.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/overlays.h"

#include <QLayout>
#include <QList>
#include <QString>

class QHBoxLayout;

namespace ilv {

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
