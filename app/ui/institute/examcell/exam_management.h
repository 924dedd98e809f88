#pragma once
// The exam management tab of the exam cell: the plan by year and grade, the
// exams of each grade with their date chips and trash, and the add row. It
// follows the holder: every notification redraws the cards, keeping which
// ones are open, what is typed in an add row and the focus.

#include "models/exam_plan.h"
#include "ui/institute/syllabus/add_row.h"
#include "ui/widgets/controls.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

class QVBoxLayout;

class QScrollArea;

namespace ilv {

class LazyArea;
class LazyColumn;
class Tag;
class AddRow;
class EditorPane;
class ExamController;
class ExamHeights;

// The first and last day the exam date picker offers, for `today`.
QDate firstExamDay();
QDate lastExamDay(const QDate &today);
// The day the picker opens on: the exam's date when it reads, else today,
// held inside the range.
QDate initialExamDay(const QString &date, const QDate &today);
// "YYYY-MM-DD".
QString examDayText(const QDate &day);

// One exam: its name, the tagged count, the date chip, the trash and a
// chevron. A click elsewhere on the row opens the exam's detail.
class ExamRow : public Tappable {
    Q_OBJECT
public:
    ExamRow(ExamController &controller, const QString &year, const QString &grade, const Exam &exam,
            QWidget *parent = nullptr);

    // "3 chapters tagged".
    static QString taggedText(qint64 count);

    QAbstractButton *dateChip() const { return date_; }
    QAbstractButton *trash() const { return trash_; }
    const QString &year() const { return year_; }
    const QString &grade() const { return grade_; }
    const QString &examId() const { return exam_.id; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _pickDate();
    void _open();

    QPointer<ExamController> c_;
    QString year_;
    QString grade_;
    Exam exam_;
    QAbstractButton *date_;
    QAbstractButton *trash_;
};

class ExamManagement : public QWidget {
    Q_OBJECT
public:
    explicit ExamManagement(ExamController &controller, QWidget *parent = nullptr);
    ~ExamManagement() override;

private:
    void _refresh();
    void _rebuild();
    QWidget *_yearCard(const ExamYear &year);
    QWidget *_gradeCard(const QString &year, const ExamGrade &grade);
    LazyColumn *_examRows(const QString &year, const ExamGrade &grade, const std::shared_ptr<QList<Exam>> &exams,
                          QWidget *header);
    struct GradeShape {
        QByteArray frame;
        QList<QByteArray> exams;
    };
    GradeShape _gradeShape(const QString &year, const ExamGrade &grade) const;
    AddRow *_addRow(const QString &year, const QString &grade);

    ExamController &c_;
    EditorPane *pane_;
    QScrollArea *scroll_ = nullptr;
    QWidget *list_ = nullptr;
    QVBoxLayout *listLayout_ = nullptr;
    // Open cards by year, and by year and grade.
    QSet<QString> openYears_;
    QSet<QString> openGrades_;
    // The add rows by year and grade, kept across redraws.
    AddRowShelf<QString> rows_;
    // What was typed in the add row of a grade card that closed, for its
    // row when the card opens again.
    QHash<QString, QString> drafts_;
    // The exams of each grade as last shown, and the exam whose row (or one
    // of its controls) held the focus when a redraw began: its row, or its
    // neighbour once it is gone, takes the focus after the redraw.
    QHash<QString, QStringList> shownExams_;
    QString focusGrade_;
    QString focusExam_;
    QPointer<LazyArea> focusRows_;
    int focusAt_ = -1;
    // The grade cards by year and grade with what they show, their count
    // tag, the exams their rows read and the rows: a redraw keeps those
    // that show the same and adds rows to those that only gained exams. One
    // measure of exam rows for all of them.
    struct GradeCard {
        GradeShape shape;
        QPointer<QWidget> card;
        QPointer<Tag> count;
        std::shared_ptr<QList<Exam>> exams;
        QPointer<LazyColumn> rows;
    };
    QHash<QString, GradeCard> gradeCards_;
    std::shared_ptr<ExamHeights> heights_;
};

} // namespace ilv
