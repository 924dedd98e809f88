#pragma once
// One regulation (paper) of the syllabus tree: a read-only Profile of its
// teaching plan and the Chapters tab, where chapters and topics are added
// and removed. It draws the holder's own records, so an edit here shows on
// the syllabus screen too; it neither creates nor disposes the holder.

#include "models/syllabus.h"
#include "ui/widgets/navigation.h"

#include <QHash>
#include <QPointer>

#include <memory>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace ilv {

class AddRow;
class Callout;
class ChapterHeights;
struct ChapterState;
class EmptyNote;
class LazyColumn;
class FigureGrid;
class LeaveGuard;
class SectionLabel;
class SyllabusController;
namespace syllabus {
class SaveState;
}

// The figures of the Profile tab.
struct RegulationFigures {
    // The average hours per chapter, to one decimal rounded half away from
    // zero ("2.7"); "0.0" without chapters.
    static QString average(qint64 totalHours, qsizetype chapters);
    // The share of a chapter's bar: its hours over the largest chapter's
    // (never less than 1), held between 0 and 1.
    static double share(qint64 hours, qint64 largest);
    static qint64 largest(const Regulation &r);
};

class RegulationPage : public Page {
    Q_OBJECT
public:
    RegulationPage(Grade &grade, Subject &subject, Regulation &regulation, SyllabusController &holder,
                   QWidget *parent = nullptr);

    // 0: Profile, 1: Chapters.
    int tab() const { return tab_; }
    void selectTab(int tab);
    // Columns of the Profile tab's tile grid.
    int tileColumns() const;
    // Back and Esc: the holder's saves are waited for first, a tree whose
    // save failed sent once more (LeaveGuard).
    void back() override;

private:
    void _build();
    void _refresh();
    void _refreshProfile();
    void _refreshChapters();
    void _dropCards();
    QWidget *_makeCard(int index);
    int _cardHeight(int index, int width);
    void _resized(const Chapter *chapter);
    void _chainCards();
    void _gone();

    Grade &grade_;
    Subject &subject_;
    Regulation &regulation_;
    QPointer<SyllabusController> c_;
    LeaveGuard *leave_;
    syllabus::SaveState *saveState_ = nullptr;
    QWidget *calloutRow_ = nullptr;
    Callout *callout_ = nullptr;
    int tab_ = 1;
    QList<QAbstractButton *> tabs_;
    QStackedWidget *stack_ = nullptr;
    QScrollArea *chaptersScroll_ = nullptr;
    QWidget *profile_ = nullptr;
    QVBoxLayout *profileLayout_ = nullptr;
    FigureGrid *tiles_ = nullptr;
    SectionLabel *chapterCount_ = nullptr;
    EmptyNote *noChapters_ = nullptr;
    LazyColumn *cards_ = nullptr;
    QWidget *addBox_ = nullptr;
    // The chapters as the cards were last measured (the name and the count
    // of topics of a chapter whose card is not made), and what each card
    // keeps while it is not made: kept across redraws, new when the tab is
    // chosen. Only the cards near the screen are made.
    struct Shown {
        Chapter *chapter;
        QString name;
        qsizetype topics;
    };
    QList<Shown> order_;
    QHash<const Chapter *, std::shared_ptr<ChapterState>> states_;
    std::shared_ptr<ChapterHeights> heights_;
    bool stale_ = false;
};

} // namespace ilv
