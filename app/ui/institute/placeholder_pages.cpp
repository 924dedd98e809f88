#include "ui/institute/placeholder_pages.h"

#include "ui/shell/kit_bridge.h"
#include "ui/shell/page_bar.h"
#include "ui/shell/text_label.h"

#include <QVBoxLayout>

namespace ilv {

PlaceholderPage::PlaceholderPage(const QString &objectName, const QString &title, bool pushed, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(new PageBar(title, pushed));
    auto *note = new shell::TextLabel(QStringLiteral("Coming soon."), shell::textStyle(shell::Style::Small),
                                      &shell::Brand::muted);
    note->setObjectName(QStringLiteral("PlaceholderNote"));
    note->setAlignment(Qt::AlignCenter);
    l->addWidget(note, 1, Qt::AlignCenter);
}

LibraryPage::LibraryPage(QWidget *parent) : PlaceholderPage(QStringLiteral("LibraryPage"), QStringLiteral("Library"), false, parent) {}

StaffListPage::StaffListPage(QWidget *parent) : PlaceholderPage(QStringLiteral("StaffListPage"), QStringLiteral("Trainers & staff"), true, parent) {}

BatchesPage::BatchesPage(QWidget *parent) : PlaceholderPage(QStringLiteral("BatchesPage"), QStringLiteral("Batches"), true, parent) {}

StudentsListPage::StudentsListPage(QWidget *parent) : PlaceholderPage(QStringLiteral("StudentsListPage"), QStringLiteral("Students"), true, parent) {}

SyllabusPage::SyllabusPage(QWidget *parent) : PlaceholderPage(QStringLiteral("SyllabusPage"), QStringLiteral("Syllabus Management"), true, parent) {}

FeesPage::FeesPage(QWidget *parent) : PlaceholderPage(QStringLiteral("FeesPage"), QStringLiteral("Fees Management"), true, parent) {}

ExamCellPage::ExamCellPage(QWidget *parent) : PlaceholderPage(QStringLiteral("ExamCellPage"), QStringLiteral("Exam Cell"), true, parent) {}

InstituteProfilePage::InstituteProfilePage(QWidget *parent) : PlaceholderPage(QStringLiteral("InstituteProfilePage"), QStringLiteral("Institute profile"), true, parent) {}

AdminPage::AdminPage(QWidget *parent) : PlaceholderPage(QStringLiteral("AdminPage"), QStringLiteral("Admin panel"), true, parent) {}

LogsPage::LogsPage(QWidget *parent) : PlaceholderPage(QStringLiteral("LogsPage"), QStringLiteral("Logs"), true, parent) {}

} // namespace ilv
