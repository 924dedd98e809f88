#pragma once
// The syllabus editor: the scope switch, the grades of the held tree with
// their subjects (activities) and regulations, and the add rows. The page
// creates the syllabus holder, hands it to the regulation screens it opens
// and disposes it when it closes (a pending save is sent then).

#include "ui/institute/syllabus/add_row.h"
#include "ui/widgets/navigation.h"

#include <QHash>
#include <QPointer>

class QScrollArea;
class QVBoxLayout;

namespace ilv {

class AddRow;
class EditorPane;
class EmptyNote;
struct Grade;
class LeaveGuard;
class SectionLabel;
class SyllabusController;
class TextLabel;
namespace syllabus {
class SaveState;
}

class SyllabusPage : public Page {
    Q_OBJECT
public:
    explicit SyllabusPage(QWidget *parent = nullptr);
    // For a test's short save delay.
    SyllabusPage(int saveDelayMs, QWidget *parent);
    ~SyllabusPage() override;

    SyllabusController &controller() const { return *c_; }
    // Back and Esc, and a switch of scope: the holder's saves are waited
    // for first, a tree whose save failed sent once more (LeaveGuard).
    void back() override;
    // The save indicator as shown: "UNSAVED", "SAVING…" or "SAVED".
    QString saveStateText() const;

private:
    void _build();
    void _refresh();
    // `slice`: a later turn making the cards still missing.
    void _syncCards(bool slice = false);
    QWidget *_makeCard(Grade &g);
    void _retire(QWidget *card);
    void _tapScope(int scope);
    QByteArray _shape(const Grade &g) const;
    AddRow *_rowFor(const void *owner, const QString &hint, std::function<void(const QString &)> onAdd);

    SyllabusController *c_;
    LeaveGuard *leave_;
    syllabus::SaveState *saveState_ = nullptr;
    QList<QAbstractButton *> segments_;
    EditorPane *pane_ = nullptr;
    SectionLabel *count_ = nullptr;
    EmptyNote *empty_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *cards_ = nullptr;
    QVBoxLayout *cardsLayout_ = nullptr;
    QWidget *addBox_ = nullptr;
    // The add rows inside the cards, by the grade or subject they add to:
    // kept across redraws so what is typed and the focus survive.
    AddRowShelf<const void *> rows_;
    // The grade cards in the tree's order, in groups of a few dozen so a
    // long tree is laid out per group; each card is made again only when
    // what it shows changes.
    struct Slot {
        const Grade *grade = nullptr;
        QPointer<QWidget> card;
        QByteArray shape;
    };
    QList<Slot> slots_;
    QList<QWidget *> groups_;
    QByteArray scopeShape_;
    bool syncQueued_ = false;
    // Cards were made or replaced since the Tab order was last put right.
    bool tabsOutOfPlace_ = false;
    bool retrying_ = false;
};

} // namespace ilv
