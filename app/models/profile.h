#pragma once
// The institute's public profile and the store dashboard.

#include "core/json_fwd.h"

#include <QList>
#include <QString>

namespace ilv {

struct InstituteStats {
    QString academicYear;
    qint64 grades = 0;
    qint64 years = 0;
    qint64 students = 0;
    qint64 staff = 0;
    qint64 teaching = 0;
    qint64 nonTeaching = 0;
    qint64 alumni = 0;

    static InstituteStats fromJson(const json::object &o);
};

struct InstituteProfile {
    QString name;
    QString storeSlug;
    QString ilvaranId;
    QString about;
    QString board;
    QString founded;
    QString address;
    QString city;
    QString state;
    QString pincode;
    QString phone;
    QString website;
    bool showContact = false;
    InstituteStats institute;

    // City and state, the non-empty ones joined with ", ".
    QString place() const;
    // Address, city, state and pincode, the non-empty ones joined with ", ".
    QString fullAddress() const;
    // Board, "est. <founded>" and place joined with " · "; "Institution" when none.
    QString subtitle() const;
    // Contact details are set but not shown on the public page.
    bool contactHiddenButSet() const;

    static InstituteProfile fromJson(const json::object &o);
};

struct DashboardStats {
    qint64 visits = 0;
    qint64 templates = 0;
    qint64 published = 0;
    qint64 sold = 0;
    qint64 earnings = 0; // whole rupees
    qint64 ratingCount = 0;
    double avgRating = 0;

    static DashboardStats fromJson(const json::object &o);
};

struct Review {
    QString templateTitle;
    QString userName;
    QString comment;
    qint64 rating = 0;

    static Review fromJson(const json::object &o);
};

struct CategoryCount {
    QString category;
    qint64 count = 0;

    static CategoryCount fromJson(const json::object &o);
};

struct StoreDashboard {
    DashboardStats stats;
    QList<Review> recentReviews;
    QList<CategoryCount> byCategory;

    static StoreDashboard fromJson(const json::object &o);
};

} // namespace ilv
