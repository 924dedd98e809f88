#pragma once
// The library of question-bank templates: pages of a listing and the exam
// names it can be filtered by (state/library_query holds one screen's listing).

#include "core/api_client.h"
#include "models/template.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace ilv {

class LibraryService {
public:
    static constexpr int pageSize = 12;

    explicit LibraryService(ApiClient &api) : api_(api) {}

    // `page` counts from 1. `q` is sent trimmed and only when not empty;
    // `exam` only when not empty.
    [[nodiscard]] QCoro::Task<TemplatePage> templates(QString exam, qint64 page, QString q, QString sort);
    [[nodiscard]] QCoro::Task<QStringList> exams();

private:
    ApiClient &api_;
};

} // namespace ilv
