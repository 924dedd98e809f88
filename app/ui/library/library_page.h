#pragma once
// The library destination of both shells: the marketplace's question-bank
// templates, twelve at a time, with the delayed search, the sort pill, the
// exam chips and "load more". The cards are one roll view (no widget per
// template). Built anew each time the destination is selected.

#include <QString>
#include <QWidget>

class QHBoxLayout;

namespace ilv {

class FilterPill;
class Input;
class LibraryQuery;
class RollView;
class SideStrip;
class TextLabel;
struct Template;
template <typename Record> class Roll;

class LibraryPage : public QWidget {
    Q_OBJECT
public:
    explicit LibraryPage(QWidget *parent = nullptr);
    // For a test's own search delay.
    LibraryPage(int searchDelayMs, QWidget *parent);

    LibraryQuery &query() const { return *query_; }
    RollView *view() const { return view_; }
    Input *searchField() const { return search_; }
    // The subtitle as shown.
    QString subtitle() const;
    // The "load more" row's text, empty while it is not shown.
    QString loadMoreText() const;

    // The rating as a card shows it: one decimal digit, halves rounded up
    // (4.25 reads "4.3").
    static QString ratingText(double average);

private:
    void _refresh();
    void _rebuildChips();

    LibraryQuery *query_;
    RollView *view_;
    Roll<Template> *roll_;
    TextLabel *subtitle_;
    Input *search_;
    FilterPill *sort_;
    QHBoxLayout *chips_;
    SideStrip *strip_;
    QStringList chipExams_;
    QString chipSelected_;
    bool chipsBuilt_ = false;
};

} // namespace ilv
