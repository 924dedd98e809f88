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
class EmptyNote;
class FigureGrid;
class LeaveGuard;
class SectionLabel;
class SyllabusController;
class TopicHeights;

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
    // Back and Esc: a tree whose save failed is sent once more first.
    void back() override;

private:
    void _build();
    void _refresh();
    void _refreshProfile();
    void _refreshChapters();
    void _queueChapters();
    void _moreChapters();
    void _dropCards();
    QWidget *_makeCard(Chapter &chapter);
    void _chainCards(qsizetype from, qsizetype to);
    void _gone();

    Grade &grade_;
    Subject &subject_;
    Regulation &regulation_;
    QPointer<SyllabusController> c_;
    LeaveGuard *leave_;
    int tab_ = 1;
    QList<QAbstractButton *> tabs_;
    QStackedWidget *stack_ = nullptr;
    QScrollArea *chaptersScroll_ = nullptr;
    QWidget *profile_ = nullptr;
    QVBoxLayout *profileLayout_ = nullptr;
    FigureGrid *tiles_ = nullptr;
    SectionLabel *chapterCount_ = nullptr;
    EmptyNote *noChapters_ = nullptr;
    QVBoxLayout *cardsLayout_ = nullptr;
    QWidget *addBox_ = nullptr;
    // The chapters as the cards show them, and the cards of the first of
    // them (the rest are made on later turns): kept across redraws (their
    // open flag and their topic row live in them), made anew when the tab
    // is chosen.
    QList<const Chapter *> order_;
    QList<QWidget *> cards_;
    // Measures topic rows for every card.
    std::shared_ptr<TopicHeights> heights_;
    bool stale_ = false;
    bool chaptersQueued_ = false;
};

} // namespace ilv
