#pragma once
// The institute's academic years: each year's grades with their student and
// section counts; adding a year, making the latest one current, adding or
// importing grades, and the way into a grade and a year's schedule.

#include "ui/widgets/navigation.h"

#include <QHash>
#include <QStringList>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace ilv {

class BatchController;
class Button;
class Callout;
class EmptyNote;
class ErrorSlot;
class LoadPane;
class Refresh;
class YearCard;

// The width of a grade tile in a window `windowWidth` logical pixels wide:
// one tile across the card up to 620, two side by side above it at most
// 420 wide; never below 140.
qreal gradeTileWidth(qreal windowWidth);
inline constexpr int kGradeTileMax = 420;

class BatchesPage : public Page {
    Q_OBJECT
public:
    explicit BatchesPage(QWidget *parent = nullptr);
    ~BatchesPage() override;

    BatchController *controller() const { return controller_; }
    Refresh *refresh() const { return refresh_; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    friend class YearCard;
    void _redraw();
    void _showAdding(bool on);
    void _addYear();
    void _activate(const QString &year);
    void _import(const QString &year);
    void _addGrade(const QString &year, const QString &grade);
    void _sendGrade(const QString &year);
    void _openGrade(const QString &year, const QString &grade);
    void _openSchedule(const QString &year);
    void _layoutTiles();

    BatchController *controller_;
    LoadPane *pane_;
    QScrollArea *scroll_;
    Refresh *refresh_;
    Button *addYearButton_;
    QWidget *addRow_;
    QLineEdit *yearField_;
    Button *addButton_;
    ErrorSlot *yearError_;
    QWidget *failureHost_;
    Callout *failure_;
    EmptyNote *empty_;
    QVBoxLayout *cardsLayout_;
    QHash<QString, YearCard *> cards_;
    // Grades picked per year, the first one's add running, the rest waiting.
    QHash<QString, QStringList> gradeQueue_;
    bool adding_ = false;
    bool addingYear_ = false;
};

} // namespace ilv
