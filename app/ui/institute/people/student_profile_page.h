#pragma once
// One student's full profile, stepping through the roll it was opened from.
// For each student shown it loads, once while the pager is open, the
// academic history and (with a class and a year) the fee account; a failed
// extra is asked for again the next time the pager comes to that student.
//
//     nav::show(this, new StudentProfilePage(rows, index, cb.replace, cb.drop));

#include "models/student.h"
#include "ui/institute/people/profile_frame.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace ilv {

class AcademicsCard;
class CollapseCard;
class FeesCard;

class StudentProfilePage : public RecordPager<Student> {
    Q_OBJECT
public:
    StudentProfilePage(QList<Student> rows, int index, std::function<void(Student)> onChanged,
                       std::function<void(QString)> onDeleted, QWidget *parent = nullptr);

    void edit() override;
    void remove() override;

protected:
    Heading heading() const override;
    void buildBody(QVBoxLayout *column) override;
    void updateBody() override;
    void moved() override { _loadExtras(); }

private:
    void _loadExtras();

    QHash<QString, AcademicHistory> academics_;
    QHash<QString, std::optional<FeeRow>> fees_;
    // Students whose last request for that extra failed.
    QSet<QString> academicsFailed_;
    QSet<QString> feesFailed_;

    QList<CollapseCard *> groups_;
    FeesCard *fees_card_ = nullptr;
    AcademicsCard *academics_card_ = nullptr;
};

} // namespace ilv
