#pragma once
// The institutes the trainer teaches at now and taught at before. A card of
// an institute with a public page opens a sheet that copies its link.

#include "models/my_institute.h"

#include <QList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace ilv {

// The copied link of an institute's public page: no scheme, the slug as
// the last path segment.
QString institutePageLink(const QString &slug);

class InstitutesPage : public QWidget {
    Q_OBJECT
public:
    explicit InstitutesPage(QWidget *parent = nullptr);

    const std::optional<QList<MyInstitute>> &institutes() const { return institutes_; }
    bool failed() const { return failed_; }

private:
    void _show();

    std::optional<QList<MyInstitute>> institutes_;
    bool failed_ = false;
    QVBoxLayout *slot_;
    QWidget *shown_ = nullptr;
};

} // namespace ilv
