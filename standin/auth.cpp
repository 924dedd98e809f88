// The sign-in calls: login, register, me, logout, check-username and the
// demo-account list.

#include "seed.h"
#include "standin.h"

#include <QRegularExpression>

namespace standin {

namespace {

// One text for both an unknown account and a wrong password, so the reply does not tell which of
// the two it was.
const QString kInvalidLogin = QStringLiteral("Invalid email/username or password.");

// The reason a username is refused, or empty when its form is fine.
QString usernameProblem(const QString &u)
{
    // The caller passes the name already trimmed. Length is tested before the characters, so a
    // short name with a bad character gets the message about length.
    if (u.size() < 3)
        return QStringLiteral("Username must be at least 3 characters.");
    if (u.size() > 30)
        return QStringLiteral("Username must be at most 30 characters.");
    // Static, so the pattern is compiled once and reused by later calls.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_.]+$"));
    if (!allowed.match(u).hasMatch())
        return QStringLiteral("Use only letters, digits, \"_\" and \".\".");
    return {};
}

// A handle built from a name: lower-case letters and digits, words joined by ".".
QString handleOf(const QString &text)
{
    // Each run of other characters splits words, so "Meera Iyer-Rao" becomes "meera.iyer.rao".
    // Letters outside a to z separate words too, and a text made only of them gives an empty
    // handle.
    QStringList words;
    for (const QString &w : text.toLower().split(QRegularExpression(QStringLiteral("[^a-z0-9]+")), Qt::SkipEmptyParts))
        words << w;
    // Cut to 24 characters, which leaves room for the two digits suggestionsFor may append within
    // the limit of 30.
    return words.join(QLatin1Char('.')).left(24);
}

// Up to three free usernames near the wanted one.
QStringList suggestionsFor(State &state, const QString &wanted, const QString &name)
{
    // The wanted name comes before the real name, so suggestions stay close to what was typed.
    // Handles under 3 characters or equal to an earlier one are dropped.
    QStringList bases;
    const QString fromWanted = handleOf(wanted);
    const QString fromName = handleOf(name);
    for (const QString &b : {fromWanted, fromName})
        if (b.size() >= 3 && !bases.contains(b))
            bases << b;
    // Neither text gave a usable handle, so a neutral word serves as the base.
    if (bases.isEmpty())
        bases << QStringLiteral("user");
    QStringList out;
    for (const QString &base : bases) {
        // Tries the base, then its form with underscores, then numbers from 1 to 99. If only
        // "meera.iyer" is taken, the result is "meera_iyer", "meera.iyer1" and "meera.iyer2".
        QStringList candidates = {base, QString(base).replace(QLatin1Char('.'), QLatin1Char('_'))};
        for (int n = 1; n <= 99; ++n)
            candidates << base + QString::number(n);
        for (const QString &c : candidates) {
            if (out.size() == 3)
                return out;
            // The check for repeats matters because a base without a dot equals its own underscore
            // form.
            if (!out.contains(c) && usernameProblem(c).isEmpty() && !state.usernameTaken(c))
                out << c;
        }
    }
    // Reached when the candidates run out, possibly with fewer than three names.
    return out;
}

// The common end of login and registration: opens a session for the user and sends its token as a
// cookie next to the account. The user must already be stored, since the session is tied to the
// id.
Response signedIn(State &state, const User &u, int status)
{
    json::object o;
    o["user"] = u.toJson();
    Response r = ok(o, status);
    r.header("Set-Cookie", Standin::sessionCookie(state.startSession(u.id)));
    return r;
}

// Builds an account without storing it, so the caller can add the fields of its kind before
// addUser. The demo accounts all share the seed's password.
User demoUser(const char *name, const char *username, const char *email, const char *role)
{
    User u;
    u.name = QString::fromUtf8(name);
    u.username = QString::fromUtf8(username);
    u.email = QString::fromUtf8(email);
    u.role = QString::fromUtf8(role);
    u.setPassword(QString::fromUtf8(seed::kPassword));
    return u;
}

void seedUsers(State &state)
{
    // The e-mail matters beyond signing in: admin.cpp recognises the demo institute by it and
    // seeds its log and panel accordingly.
    User inst = demoUser(seed::kInstituteOwner, seed::kInstituteUsername, seed::kInstituteEmail, "trainer");
    inst.trainerType = QStringLiteral("institution");
    inst.institutionName = QString::fromUtf8(seed::kInstituteName);
    inst.storeName = QString::fromUtf8(seed::kInstituteStore);
    inst.storeSlug = QString::fromUtf8(seed::kInstituteSlug);
    inst.ilvaranId = QString::fromUtf8(seed::kInstituteIlvaranId);
    state.addUser(inst);

    // An "individual" trainer with the name of a teacher in the seed; recordChange uses that name
    // to find the staff code.
    User trainer = demoUser(seed::kTrainerName, seed::kTrainerUsername, seed::kTrainerEmail, "trainer");
    trainer.trainerType = QStringLiteral("individual");
    trainer.storeName = QString::fromUtf8(seed::kTrainerStore);
    trainer.storeSlug = QString::fromUtf8(seed::kTrainerSlug);
    trainer.ilvaranId = QString::fromUtf8(seed::kTrainerIlvaranId);
    state.addUser(trainer);

    User student = demoUser(seed::kStudentName, seed::kStudentUsername, seed::kStudentEmail, "student");
    student.ilvaranId = QString::fromUtf8(seed::kStudentIlvaranId);
    state.addUser(student);
}

json::object account(const QString &label, const QString &identifier)
{
    return {{"label", str(label)}, {"identifier", str(identifier)}};
}

// The same rules as a handle, with hyphens: "Oak Tree Maths" becomes "oak-tree-maths", also cut to
// 24 characters.
QString slugOf(const QString &text) { return handleOf(text).replace(QLatin1Char('.'), QLatin1Char('-')); }

} // namespace

// Adds the demo accounts before the routes, so they can sign in from the first request on. Each
// call would add them again, so call it once for a State.
void registerAuthRoutes(Standin &s)
{
    seedUsers(s.state());

    s.post(QStringLiteral("/auth/login"), [&s](Request &req) {
        const json::object body = bodyObject(req);
        const QString identifier = requireText(body, "identifier");
        const std::optional<QString> password = optionalText(body, "password");
        if (!password || password->isEmpty())
            fail(400, QStringLiteral("\"password\" is required"));
        User *u = s.state().userByLogin(identifier);
        // The null test comes first, so the password is checked only for an account that exists.
        if (!u || !u->checkPassword(*password))
            fail(401, kInvalidLogin);
        return signedIn(s.state(), *u, 200);
    });

    s.post(QStringLiteral("/auth/register"), [&s](Request &req) {
        const json::object body = bodyObject(req);
        State &state = s.state();
        User u;
        u.name = requireText(body, "name");
        u.email = requireText(body, "email");
        const std::optional<QString> password = optionalText(body, "password");
        u.role = requireText(body, "role");
        static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        if (!email.match(u.email).hasMatch())
            fail(400, QStringLiteral("Enter a valid e-mail address."));
        if (!password || password->size() < 6)
            fail(400, QStringLiteral("Password must be at least 6 characters."));
        if (u.role != QLatin1String("trainer") && u.role != QLatin1String("student"))
            fail(400, QStringLiteral("Role must be trainer or student."));
        // A username is optional here; one made only of blanks counts as not given and skips the
        // form check.
        if (const std::optional<QString> username = optionalText(body, "username");
            username && !username->trimmed().isEmpty()) {
            u.username = username->trimmed();
            const QString problem = usernameProblem(u.username);
            if (!problem.isEmpty())
                fail(400, problem);
        }
        // These fields apply to trainers only; for a student they stay unset even if sent.
        if (u.role == QLatin1String("trainer")) {
            u.trainerType = requireText(body, "trainerType");
            if (u.trainerType != QLatin1String("individual") && !u.managesInstitute())
                fail(400, QStringLiteral("Trainer type must be individual, institution or coaching."));
            if (u.managesInstitute()) {
                u.institutionName = requireText(body, "institutionName");
            }
            // A missing or blank store name falls back to the institution's name, or to the
            // person's name for an individual. The slug is made from the final name, so this has
            // to come first.
            u.storeName = optionalText(body, "storeName").value_or(QString()).trimmed();
            if (u.storeName.isEmpty())
                u.storeName = u.managesInstitute() ? u.institutionName : u.name;
            u.storeSlug = slugOf(u.storeName);
        }
        // Conflicts are tested after the form of the fields and before anything is stored, so a
        // refused registration leaves no account behind.
        if (state.emailTaken(u.email))
            fail(409, QStringLiteral("An account with this e-mail already exists."));
        // An empty username means none was chosen and is not compared with others.
        if (!u.username.isEmpty() && state.usernameTaken(u.username))
            fail(409, QStringLiteral("That username is already taken."));
        u.setPassword(*password);
        // The number comes from the count of users before this one is added: with three accounts
        // present, the new one gets "ILV-U-50003".
        u.ilvaranId = QStringLiteral("ILV-U-%1").arg(50000 + state.users().size());
        // Signs in the stored user that addUser returns, not the local `u`, which has been moved
        // from.
        return signedIn(state, state.addUser(std::move(u)), 201);
    });

    s.get(QStringLiteral("/auth/me"), [&s](Request &req) {
        const User &u = s.requireUser(req);
        json::object o;
        o["user"] = u.toJson();
        return ok(o);
    });

    s.post(QStringLiteral("/auth/logout"), [&s](Request &req) {
        // Signing out without a session cookie also succeeds, and the reply clears the cookie in
        // either case.
        const QByteArray token = req.cookie(Standin::kSessionCookie);
        if (!token.isEmpty())
            s.state().endSession(token);
        Response r = ok(json::object{{"ok", true}});
        r.header("Set-Cookie", Standin::clearedSessionCookie());
        return r;
    });

    s.get(QStringLiteral("/auth/check-username"), [&s](Request &req) {
        // Trimmed just as registration trims it, so both judge the same text.
        const QString username = req.queryValue(QStringLiteral("username")).value_or(QString()).trimmed();
        const QString name = req.queryValue(QStringLiteral("name")).value_or(QString()).trimmed();
        json::object o;
        const QString problem = usernameProblem(username);
        // The form is tested before the lookup. A malformed name is marked `invalid` and gets no
        // suggestions; those are offered only for a well-formed name that is taken.
        if (!problem.isEmpty()) {
            o["available"] = false;
            o["invalid"] = true;
            o["message"] = str(problem);
            o["suggestions"] = json::array();
        } else if (s.state().usernameTaken(username)) {
            o["available"] = false;
            o["message"] = "That username is already taken.";
            json::array list;
            for (const QString &c : suggestionsFor(s.state(), username, name))
                list.push_back(str(c));
            o["suggestions"] = std::move(list);
        } else {
            o["available"] = true;
            o["suggestions"] = json::array();
        }
        return ok(o);
    });

    // Built from the seed's constants alone, without looking at the stored users, so it lists the
    // accounts as they were seeded.
    s.get(QStringLiteral("/auth/demo-accounts"), [](Request &) {
        const QString inst = QString::fromUtf8(seed::kInstituteName);
        json::object o;
        o["password"] = seed::kPassword;
        o["institutions"] = json::array{account(inst, QString::fromUtf8(seed::kInstituteEmail))};
        o["trainers"] = json::array{account(QStringLiteral("%1 · %2").arg(QString::fromUtf8(seed::kTrainerName), inst),
                                            QString::fromUtf8(seed::kTrainerEmail))};
        o["students"] = json::array{account(QStringLiteral("%1 · %2").arg(QString::fromUtf8(seed::kStudentName), inst),
                                            QString::fromUtf8(seed::kStudentEmail))};
        return ok(o);
    });
}

} // namespace standin
