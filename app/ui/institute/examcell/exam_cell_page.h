#pragma once
// The exam cell: three tabs, two of which say their feature lives on the
// web, and exam management (the default). The page owns the exam plan holder
// while it is open and hands it to the exam detail screens it opens.

#include "ui/widgets/navigation.h"

#include <QPointer>

class QVBoxLayout;

namespace ilv {

class ExamController;

class ExamCellPage : public Page {
    Q_OBJECT
public:
    explicit ExamCellPage(QWidget *parent = nullptr);
    ~ExamCellPage() override;

    ExamController &controller() const { return *c_; }
    // 0 "Question papers", 1 "Question banks", 2 "Exam management".
    int tab() const { return tab_; }
    void showTab(int tab);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    // Lines the tabs up with the column of the body below them.
    void _alignTabs();

    ExamController *c_;
    int tab_ = 2;
    QVBoxLayout *layout_;
    QPointer<QWidget> tabs_;
    QPointer<QWidget> content_;
};

} // namespace ilv
