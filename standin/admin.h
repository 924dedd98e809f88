#pragma once
// The institute's activity log. Any domain records its changes here:
//
//   recordChange(s, me, {"trainers", "added", "Added Meera Iyer", "staff", "Meera Iyer",
//                        json::object{{"role", "Teacher"}}});
//
// The admin panel ("/institute/admin") and the log ("/institute/logs") are
// registered by registerAdminRoutes (domains.h); the panel counts what the
// rolls and the year tree hold (world.h).

#include "standin.h"

#include <QString>

namespace standin {

struct LogChange {
    QString area;    // "trainers", "batches", "students", "syllabus", "fees", "exams", "admin", "profile"
    QString action;  // "added", "updated", "removed", "approved", ...
    QString summary; // one line: what happened
    QString targetKind;
    QString targetLabel;
    json::object details; // further facts, in the order given
};

// Adds a change made by `by` to the log of its institute (the demo
// institute's when `by` runs none, e.g. a staff member's own account).
void recordChange(Standin &s, const User &by, LogChange change);

} // namespace standin
