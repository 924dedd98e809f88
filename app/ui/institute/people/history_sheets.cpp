/*
 * Asks for one history entry per sheet; the three differ only in title and fields, and
 * form::showSheetForm does the rest. The first string of a field is the key its text is answered
 * under. Callers send the answer as it stands, so renaming a key changes the request. The last
 * argument repeats the first field's key, so the two change together.
 */
#include "ui/institute/people/history_sheets.h"

namespace ilv {

QCoro::Task<std::optional<form::Values>> showExperienceForm(QWidget *context)
{
    // Not a coroutine itself: the task is handed straight to the caller, who awaits it for the
    // answer.
    return form::showSheetForm(
        context, QStringLiteral("Add work experience"),
        {
            {QStringLiteral("institutionName"), QStringLiteral("Institution"), QStringLiteral("Oakvantry High School")},
            {QStringLiteral("fromYear"), QStringLiteral("From year"), QStringLiteral("2018")},
            {QStringLiteral("toYear"), QStringLiteral("To year"), QStringLiteral("Present")},
        },
        QStringLiteral("institutionName"));
}

QCoro::Task<std::optional<form::Values>> showActivityForm(QWidget *context)
{
    return form::showSheetForm(
        context, QStringLiteral("Add activity"),
        {
            {QStringLiteral("activity"), QStringLiteral("Activity"), QStringLiteral("Chess")},
            {QStringLiteral("category"), QStringLiteral("Category"), QStringLiteral("Sports / Arts / Music")},
            {QStringLiteral("role"), QStringLiteral("Role"), QStringLiteral("Coach / In-charge / Coordinator")},
            {QStringLiteral("institutionName"), QStringLiteral("Institution"), QString()},
        },
        QStringLiteral("activity"));
}

QCoro::Task<std::optional<form::Values>> showAchievementForm(QWidget *context)
{
    // The year is answered as text like the other fields, "2024" and not a number.
    return form::showSheetForm(
        context, QStringLiteral("Add achievement"),
        {
            {QStringLiteral("title"), QStringLiteral("Title"), QStringLiteral("Best Teacher Award")},
            {QStringLiteral("category"), QStringLiteral("Category"),
             QStringLiteral("Award / Certification / Publication")},
            {QStringLiteral("level"), QStringLiteral("Level"), QStringLiteral("School / District / State / National")},
            {QStringLiteral("year"), QStringLiteral("Year"), QStringLiteral("2024")},
            {QStringLiteral("description"), QStringLiteral("Description"), QString(), true},
        },
        QStringLiteral("title"));
}

} // namespace ilv
