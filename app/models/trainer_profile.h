#pragma once
// The trainer's own profile with its entries, and the trainer's store settings.

#include "core/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ilv {

struct WorkEntry {
    QString institutionName;
    QString fromYear;
    QString toYear;
    bool isCurrent = false;
    bool hidden = false;
    QStringList subjects;

    static WorkEntry fromJson(const json::object &o);
};

struct AchievementEntry {
    QString title;
    QString category;
    QString level;
    QString year;
    QString description;
    bool hidden = false;

    // Category, level and year, the non-empty ones joined with " · ".
    QString meta() const;

    static AchievementEntry fromJson(const json::object &o);
};

struct TrainerProfile {
    QString name;
    QString headline;
    QString about;
    QString qualification;
    qint64 experienceYears = 0;
    QString storeSlug;
    QString ilvaranId;
    QStringList subjects;
    QStringList languages;
    QStringList targetExams;
    QStringList interests;
    QString city;
    QString state;
    QString phone;
    QString website;
    bool showContact = false;
    QList<WorkEntry> workExperience;
    QList<AchievementEntry> achievements;

    // City and state, the non-empty ones joined with ", ".
    QString place() const;
    // Headline, years of experience and place joined with " · "; "Trainer" when none.
    QString subtitle() const;
    bool contactHiddenButSet() const;

    static TrainerProfile fromJson(const json::object &o);
};

struct StoreSettings {
    QString storeName;
    QString storeSlug;
    QString upiId;
    QStringList categories;

    static StoreSettings fromJson(const json::object &o);
};

} // namespace ilv
