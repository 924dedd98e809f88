#pragma once
// The syllabus tree of one scope while the syllabus editor is open. Edits are
// applied in place and the whole tree is stored a short delay after the last
// of them. Emits changed() after every change, and treeReplaced() first when
// a load replaces the tree (records handed out before it are gone).
//
// Saving:
// - saves go through SyllabusService, whose one chain per scope sends them
//   one at a time and makes any load of that scope wait for them;
// - `saving` stays true until the last edit has been stored or has failed;
// - a pending save is sent at once, not dropped, when the scope is switched,
//   the holder is disposed or the client's drain asks (quitting, signing
//   out); saves sent then still run to their end;
// - a tree whose last save failed is sent once more when the user leaves
//   it (leave(): a screen of the editor, a switch of scope, or the drain's
//   leave), the user's own send rather than a retry; the screens wait for
//   that and for any save under way before they let the tree go;
// - a save's end speaks only for the tree it sent: one of a scope switched
//   away from leaves the held tree's failure alone;
// - edits are refused while the current scope's tree is not one that loaded
//   successfully (editable()), so an empty, unloaded tree never replaces the
//   stored one.
// Loading: only the latest load counts; an older one is aborted.
// Failures: a load failure stands until the next load or switch; a save's
// end sets or clears only the save failure.

#include "core/latest_query.h"
#include "models/syllabus.h"
#include "state/busy_keys.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace ilv {

class SyllabusService;

class SyllabusController : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultSaveDelayMs = 600;

    explicit SyllabusController(SyllabusService &service, int saveDelayMs = defaultSaveDelayMs,
                                QObject *parent = nullptr);
    // Disposes: a pending save is sent first.
    ~SyllabusController() override;

    static QString loadErrorText() { return QStringLiteral("Could not load the syllabus."); }
    static QString saveErrorText() { return QStringLiteral("Could not save. Your last change may not have stuck."); }

    SyllabusScope scope() const { return scope_; }
    // The tree of `scope`; its records may be handed back to the operations
    // below and keep their addresses until the next load replaces the tree.
    SyllabusTree &grades() { return grades_; }
    const SyllabusTree &grades() const { return grades_; }
    // A load for the current scope has ended, successfully or not.
    bool loaded() const { return loaded_; }
    // The last load of the current scope failed (the tree is empty).
    bool loadFailed() const { return loadFailed_; }
    // The tree is the current scope's, loaded successfully: edits are taken.
    bool editable() const { return loaded_ && treeValid_; }
    // An edit has been made and its save has not yet ended.
    bool saving() const { return timer_.isActive() || !sends_.isEmpty(); }
    // The last save of the current scope's tree failed: it is not stored.
    bool saveFailed() const { return saveFailed_; }
    // The held tree may not be stored yet: a save is pending, under way or
    // failed. Leaving it (Back, a switch of scope) waits for it first.
    bool unstored() const { return saving() || saveFailed_; }
    // The load failure, else the last save's failure, else none.
    std::optional<QString> error() const;

    // Neither fails; the outcome shows in the fields.
    [[nodiscard]] QCoro::Task<> load();
    [[nodiscard]] QCoro::Task<> switchScope(SyllabusScope scope);

    // Names are stored exactly as given. Each does nothing unless editable().
    void addGrade(QString name);
    void addSubject(Grade &grade, QString name);
    void addRegulation(Subject &subject, QString name);
    void addChapter(Regulation &regulation, QString name);
    void addTopic(Chapter &chapter, QString name, qint64 hours);
    // Removes that very record; a save follows even when it is not found.
    void deleteChapter(Regulation &regulation, const Chapter &chapter);
    void deleteTopic(Chapter &chapter, const Topic &topic);
    // Expand or collapse a card; nothing is saved.
    void toggleGrade(Grade &grade);
    void toggleSubject(Subject &subject);

    // The user leaves a screen of the editor: a pending save goes now, and a
    // tree whose last save failed is sent once more (unless a save of it is
    // under way already, whose end decides).
    void leave();

    // Sends a pending save at once and ends the notifications.
    void dispose();

Q_SIGNALS:
    void changed();
    // A load replaced the tree: every record reference is stale.
    void treeReplaced();

private:
    void _persist();
    void _flush();   // sends a pending save at once
    void _sendNow(); // the tree as it is now, after the scope's save under way
    void _saveEnded(bool ok, bool heldTree);
    void _notify();

    SyllabusService &service_;
    QTimer timer_;
    SyllabusScope scope_ = SyllabusScope::curriculum;
    SyllabusTree grades_;
    bool loaded_ = false;
    bool loadFailed_ = false;
    bool saveFailed_ = false;
    bool treeValid_ = false; // the current scope's tree came from a successful load
    BusyKeys sends_;         // a mark per save sent and not yet ended
    quint64 tree_ = 0;       // counts the trees held: a switch or a load replaces it
    bool disposed_ = false;
    LatestQuery<SyllabusTree> loads_{this};
};

} // namespace ilv
