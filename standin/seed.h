#pragma once
// The demo institute's shared names, so that every domain's seed data tells
// the same story. Domains seed their own records from these.

#include <array>

namespace standin::seed {

inline constexpr const char *kPassword = "demo1234";

// The institute account.
inline constexpr const char *kInstituteName = "Oakvantry Public School";
inline constexpr const char *kInstituteUsername = "oakvantry";
inline constexpr const char *kInstituteEmail = "office@oakvantry.example";
inline constexpr const char *kInstituteOwner = "Radhika Menon";
inline constexpr const char *kInstituteStore = "Oakvantry Store";
inline constexpr const char *kInstituteSlug = "oakvantry-public-school";
inline constexpr const char *kInstituteIlvaranId = "ILV-IN-10001";
inline constexpr const char *kBoard = "CBSE";
inline constexpr const char *kFounded = "1998";
inline constexpr const char *kAddress = "14 Lakeview Road";
inline constexpr const char *kCity = "Pune";
inline constexpr const char *kState = "Maharashtra";
inline constexpr const char *kPincode = "411001";
inline constexpr const char *kPhone = "+91 20 4000 1234";
inline constexpr const char *kWebsite = "oakvantry.example";

// A trainer who teaches at the institute (an individual trainer with a store).
inline constexpr const char *kTrainerName = "Meera Iyer";
inline constexpr const char *kTrainerUsername = "meera.iyer";
inline constexpr const char *kTrainerEmail = "meera.iyer@oakvantry.example";
inline constexpr const char *kTrainerStore = "Meera's Maths Desk";
inline constexpr const char *kTrainerSlug = "meeras-maths-desk";
inline constexpr const char *kTrainerIlvaranId = "ILV-TR-20001";

// A student of the institute.
inline constexpr const char *kStudentName = "Arjun Nair";
inline constexpr const char *kStudentUsername = "arjun.nair";
inline constexpr const char *kStudentEmail = "arjun.nair@oakvantry.example";
inline constexpr const char *kStudentIlvaranId = "ILV-ST-30001";

// Academic years; the first is the current one.
inline constexpr std::array<const char *, 2> kYears = {"2025-2026", "2026-2027"};
inline constexpr const char *kCurrentYear = "2025-2026";
inline constexpr const char *kCurrentYearStart = "2025-06-02";
inline constexpr const char *kCurrentYearEnd = "2026-04-30";
inline constexpr const char *kNextYearStart = "2026-06-01";
inline constexpr const char *kNextYearEnd = "2027-04-30";
// The year before the current one: locked, its grades holding the current
// year's students one grade lower, to import a cohort from.
inline constexpr const char *kPastYear = "2024-2025";
inline constexpr const char *kPastYearStart = "2024-06-03";
inline constexpr const char *kPastYearEnd = "2025-04-30";
// Every year of the year tree: kYears and the past year.
inline constexpr int kYearCount = int(kYears.size()) + 1;

// Grades of the curriculum and the sections of a grade.
inline constexpr std::array<const char *, 10> kGrades = {"Grade 1", "Grade 2", "Grade 3", "Grade 4", "Grade 5",
                                                         "Grade 6", "Grade 7", "Grade 8", "Grade 9", "Grade 10"};
inline constexpr std::array<const char *, 3> kSections = {"A", "B", "C"};

// The current year's grades in the year tree: the first kCurrentGrades of
// kGrades, Grades 1 to 3 with sections A and B, the others with A alone. The
// roll's students of that year sit in the first kSeatedGrades of them; the
// last one has its section and no students yet.
inline constexpr int kCurrentGrades = 6;
inline constexpr int kSeatedGrades = 5;
inline constexpr int currentSections(int gradeIndex) { return gradeIndex < 3 ? 2 : 1; }
// The demo student's grade (an index of kGrades) and section in that year.
inline constexpr int kStudentGrade = 4;
inline constexpr const char *kStudentSection = "A";

// The teachers of the curriculum, as the schedule places them and as the
// staff roll lists them first (teaching). A teacher takes the grades
// fromGrade to toGrade (numbers of kGrades) in each of its subjects; enough
// of them that the current year's plan places every period without a clash.
struct Teacher {
    const char *id;
    const char *name;
    std::array<const char *, 2> subjects; // the second may be null
    int fromGrade;
    int toGrade;
};
inline constexpr std::array<Teacher, 14> kTeachers = {{
    {"stf-101", kTrainerName, {"Mathematics", nullptr}, 1, 5},
    {"stf-102", "Karan Malhotra", {"Mathematics", nullptr}, 1, 10},
    {"stf-103", "Ananya Rao", {"English", nullptr}, 1, 5},
    {"stf-104", "Vikram Desai", {"English", nullptr}, 1, 10},
    {"stf-105", "Priya Kulkarni", {"Science", nullptr}, 1, 10},
    {"stf-106", "Rahul Joshi", {"Science", nullptr}, 1, 10},
    {"stf-107", "Sneha Patil", {"Social Studies", nullptr}, 1, 10},
    {"stf-108", "Farhan Shaikh", {"Hindi", nullptr}, 1, 10},
    {"stf-109", "Lakshmi Pillai", {"Art", nullptr}, 1, 10},
    {"stf-110", "Devendra Singh", {"Physical Education", nullptr}, 1, 10},
    {"stf-111", "Nisha Bhat", {"Social Studies", "Hindi"}, 1, 10},
    {"stf-112", "Arvind Kamath", {"Mathematics", nullptr}, 1, 6},
    {"stf-113", "Shalini Gokhale", {"English", nullptr}, 1, 6},
    {"stf-114", "Tanvi Deshmukh", {"Social Studies", nullptr}, 1, 10},
}};

// The teacher who left during the current year: off the active roll from
// kLeaverExit, the seat she held vacant since.
inline constexpr const char *kLeaver = "stf-114";
inline constexpr const char *kLeaverExit = "2026-01-31";

// Students in the roll with --large (300 otherwise).
inline constexpr int kLargeStudents = 5000;

// The staff roll: kStaff members, kLargeStaff with --large. The first ones
// are the curriculum's teachers (kTeachers); the others teach up to the
// thirtieth, then support the school, all but its Physical Education teacher.
// Beyond kStaff the roles run through all sixteen in turn.
inline constexpr int kStaff = 40;
inline constexpr int kLargeStaff = 5000;
inline constexpr int staffCount(bool large) { return large ? kLargeStaff : kStaff; }
// The role, as an index of the sixteen role names, of the n-th member from
// the thirtieth on.
inline constexpr int supportRole(int n) { return n < kStaff ? 6 + n % 10 : n % 16; }
// Role 9 is "Physical Education"; 0 to 5 run from "Principal" to "Assistant Teacher".
inline constexpr bool staffTeaches(int n) { return n < 30 || supportRole(n) <= 5 || supportRole(n) == 9; }
inline constexpr int teachingStaff(bool large)
{
    int teaching = 0;
    for (int n = 0; n < staffCount(large); ++n)
        teaching += staffTeaches(n) ? 1 : 0;
    return teaching;
}
static_assert(teachingStaff(false) == 31);

} // namespace standin::seed
