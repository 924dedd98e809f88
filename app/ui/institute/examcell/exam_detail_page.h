#pragma once
// One exam of the plan: its grade, year and date, the chapters it covers by
// subject, and the chapters of the grade's curriculum syllabus to tag and
// untag. The syllabus is read once per opening and matched to the plan by
// names only. Works on the exam cell's holder and is redrawn at each of its
// notifications; the exam is looked up anew every time.

#include "models/syllabus.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/navigation.h"

#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class QVBoxLayout;

class QScrollArea;

namespace ilv {

class EditorPane;
class ExamController;
struct Exam;

class ExamDetailPage : public Page {
    Q_OBJECT
public:
    ExamDetailPage(ExamController &controller, const QString &year, const QString &grade, const QString &examId,
                   QWidget *parent = nullptr);

    // The syllabus load has ended, with or without success.
    bool loaded() const { return loaded_; }

private:
    void _rebuild();
    bool _isTagged(const Exam &exam, const QString &subject, const QString &regulation, const QString &chapter) const;
    QWidget *_tagSubject(const Exam &exam, const Subject &subject, int index);

    QPointer<ExamController> c_;
    QString year_;
    QString grade_;
    QString examId_;
    std::optional<Grade> syllabusGrade_;
    bool loaded_ = false;
    QSet<int> openSubjects_;
    EditorPane *pane_;
    QScrollArea *scroll_ = nullptr;
    QWidget *list_;
    QVBoxLayout *listLayout_;
};

} // namespace ilv
