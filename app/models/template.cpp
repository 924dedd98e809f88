/*
 * Decodes a question-bank template and a page of such templates, whose paging figures come from a
 * nested object beside the list.
 */
#include "models/template.h"

#include "core/json.h"

namespace ilv {

Template Template::fromJson(const json::object &o)
{
    Template t;
    t.title = dec::text(o, "title");
    t.exam = dec::text(o, "exam");
    t.subjects = dec::texts(o, "subjects");
    t.questionCount = dec::integer(o, "questionCount");
    t.price = dec::integer(o, "price");
    t.ratingAverage = dec::real(o, "ratingAverage");
    t.ratingCount = dec::integer(o, "ratingCount");
    t.salesCount = dec::integer(o, "salesCount");
    return t;
}

TemplatePage TemplatePage::fromJson(const json::object &o)
{
    TemplatePage p;
    p.templates = dec::records<Template>(o, "templates");
    // The total is read from here, not counted from the list, since the list holds just one page.
    const json::object &pagination = dec::object(o, "pagination");
    p.page = dec::integer(pagination, "page");
    p.pages = dec::integer(pagination, "pages");
    p.total = dec::integer(pagination, "total");
    return p;
}

} // namespace ilv
