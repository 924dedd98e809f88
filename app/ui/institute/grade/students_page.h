#pragma once
// The students of one grade of a year, section by section: an instant
// search, a tab per section, the section actions (shuffle, split even, add
// a section, save) and the import of students from another year.

#include "core/unsure_writes.h"
#include "models/batch.h"
#include "state/busy_keys.h"
#include "ui/widgets/navigation.h"

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace ilv {

class ImportPanel;
class LoadPane;
class RollView;
class SectionActions;
template <typename Record> class Roll;

class StudentsPage : public Page {
    Q_OBJECT
public:
    StudentsPage(const QString &year, const QString &grade, QWidget *parent = nullptr);

    const std::optional<GradeDetail> &detail() const { return detail_; }
    QString tab() const { return tab_; }
    bool isBusy() const { return !busy_.isEmpty(); }
    bool isSaved() const { return saved_; }
    // The rows as shown (the roll's records), in order.
    QList<BatchStudent> shownStudents() const;

    // The first letter A to Z that no section takes (upper-cased); "A" when
    // all are taken.
    static QString suggestedSection(const QList<BatchSection> &sections);
    // The students the tab and the query show, in order.
    static QList<BatchStudent> visibleStudents(const QList<BatchSection> &sections, const QString &tab,
                                               const QString &query);

private:
    void _build();
    void _redraw();
    void _redrawRows();
    void _addSection();
    void _shuffle(const QString &mode);
    void _save();
    // `section`: the one added, or empty for a change of all sections.
    void _write(QCoro::Task<GradeDetail> task, const QString &section = {});
    // Reads the grade again after a write whose answer was lost.
    void _recheck(const QString &section);

    QString year_;
    QString grade_;
    std::optional<GradeDetail> detail_;
    bool loading_ = true;
    BusyKeys busy_;
    UnsureWrites unsure_;
    bool saved_ = false;
    QString query_;
    QString tab_ = QStringLiteral("all");

    LoadPane *pane_;
    QWidget *tagsBox_ = nullptr;
    QLineEdit *search_ = nullptr;
    ImportPanel *import_ = nullptr;
    QVBoxLayout *tabsSlot_ = nullptr;
    SectionActions *actions_ = nullptr;
    RollView *view_ = nullptr;
    Roll<BatchStudent> *roll_ = nullptr; // owned by the view
};

} // namespace ilv
