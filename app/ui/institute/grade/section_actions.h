#pragma once
// The section actions of a grade's student list: shuffle keeping sizes,
// split even, add a section and save, with a hint above them. While one
// runs, all four are at half opacity and take no press.

#include "ui/widgets/controls.h"

#include <functional>

namespace ilv {

class Chip;
class TextLabel;

class SectionActions : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> shuffle;
        std::function<void()> split;
        std::function<void()> add;
        std::function<void()> save;
    };

    explicit SectionActions(Actions actions, QWidget *parent = nullptr);
    void setState(bool canShuffle, bool hasSections, bool busy, bool saved);

private:
    Actions actions_;
    TextLabel *hint_;
    Chip *shuffle_;
    Chip *split_;
    Chip *add_;
    Chip *save_;
};

} // namespace ilv
