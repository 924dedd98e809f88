#pragma once
// The syllabus tree of one scope while the syllabus editor is open. Edits are
// applied in place and the whole tree is stored a short delay after the last
// of them. Emits changed() after every change.
//
// Saving:
// - one save runs at a time; a tree that becomes due meanwhile is sent when
//   it ends (at most one waiting tree per scope, the newest);
// - `saving` stays true until the last edit has been stored or has failed;
// - a pending save is sent at once, not dropped, when the scope is switched
//   or the holder is disposed; saves sent then still run to their end;
// - nothing is saved while the current scope's tree has not loaded
//   successfully, so an edit of an empty, unloaded tree never replaces the
//   stored one.
// Loading: only the answer of the latest load is applied.

#include "models/syllabus.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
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
    static QString saveErrorText()
    {
        return QStringLiteral("Could not save. Your last change may not have stuck.");
    }

    SyllabusScope scope() const { return scope_; }
    // The tree of `scope`; its records may be handed back to the operations
    // below and keep their addresses until the next load replaces the tree.
    SyllabusTree &grades() { return grades_; }
    const SyllabusTree &grades() const { return grades_; }
    // A load for the current scope has ended, successfully or not.
    bool loaded() const { return loaded_; }
    // An edit has been made and its save has not yet ended.
    bool saving() const { return saving_; }
    const std::optional<QString> &error() const { return error_; }

    // Neither fails; the outcome shows in the fields.
    [[nodiscard]] QCoro::Task<> load();
    [[nodiscard]] QCoro::Task<> switchScope(SyllabusScope scope);

    // Names are stored exactly as given.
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

    // Sends a pending save at once and ends the notifications.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    struct SaveChain;
    friend struct SaveChain;

    void _persist();
    void _flush();   // sends a pending save at once
    void _sendNow(); // the tree as it is now, after the save under way
    void _saveEnded(bool ok);
    void _notify();

    SyllabusService &service_;
    std::shared_ptr<SaveChain> chain_;
    QTimer timer_;
    SyllabusScope scope_ = SyllabusScope::curriculum;
    SyllabusTree grades_;
    bool loaded_ = false;
    bool saving_ = false;
    std::optional<QString> error_;
    bool treeValid_ = false; // the current scope's tree came from a successful load
    quint64 loadTicket_ = 0;
    bool disposed_ = false;
};

} // namespace ilv
