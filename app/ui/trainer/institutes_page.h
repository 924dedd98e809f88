#pragma once
// The institutes the trainer teaches at now and taught at before. A card of
// an institute with a public page opens a sheet that copies its link.

#include "models/my_institute.h"
#include "ui/trainer/institute_sheet.h"
#include "ui/widgets/roll_view.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace ilv {

class InstitutesPage : public QWidget {
    Q_OBJECT
public:
    explicit InstitutesPage(QWidget *parent = nullptr);

    const std::optional<QList<MyInstitute>> &institutes() const { return institutes_; }
    bool failed() const { return failed_; }
    // The cards, current ones first: a row each, never a widget per card.
    RollView *list() const { return view_; }
    Roll<MyInstitute> *rows() const { return roll_; }

private:
    void _show();
    void _open(const MyInstitute &m);

    std::optional<QList<MyInstitute>> institutes_;
    bool failed_ = false;
    RollView *view_;
    Roll<MyInstitute> *roll_;
};

} // namespace ilv
