#pragma once
// The library's question-bank templates and one page of a listing.

#include "core/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ilv {

struct Template {
    QString title;
    QString exam;
    QStringList subjects; // each element's text form
    qint64 questionCount = 0;
    qint64 price = 0; // rupees
    double ratingAverage = 0;
    qint64 ratingCount = 0;
    qint64 salesCount = 0;

    static Template fromJson(const json::object &o);
};

struct TemplatePage {
    QList<Template> templates;
    qint64 page = 0;
    qint64 pages = 0;
    qint64 total = 0;

    static TemplatePage fromJson(const json::object &o);
};

} // namespace ilv
