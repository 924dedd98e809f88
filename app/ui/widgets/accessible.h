#pragma once
// What screen readers hear of the kit's own controls beyond their names:
// the states a Tappable shows by painting, the roles of the containers
// around them, and the names of sheets and dialogs.
//
//     a11y::setChecked(option, on);                       // one of a single choice
//     a11y::setChecked(chip, tagged, QAccessible::CheckBox); // a toggle
//     a11y::setExpanded(header, open);                    // opens what lies below it
//     auto *strip = new RoleBox(QAccessible::PageTabList); // tabs go in it
//     a11y::markOverlayTitle(label, title);               // names its sheet
//
// A tab of a strip says it is selected with Tappable::setSelectedState.

#include <QAccessible>
#include <QWidget>

#include <optional>

namespace ilv {

class Tappable;

namespace a11y {

// One of a single choice (`RadioButton`) or a toggle (`CheckBox`) whose
// state the control itself keeps: heard checked or not, while a click still
// only reports the tap.
void setChecked(Tappable *t, bool checked, QAccessible::Role role = QAccessible::RadioButton);
std::optional<bool> checkedOf(const Tappable *t);
// Opens and closes something below it (a card's header, a row that shows
// its children): expandable, and expanded or collapsed.
void setExpanded(Tappable *t, bool expanded);
std::optional<bool> expandedOf(const Tappable *t);
// Busy with a call of its own (a chip's spinner).
void setBusy(Tappable *t, bool busy);
std::optional<bool> busyOf(const Tappable *t);
// The role heard in place of the one its states give (a timetable's cell).
void setRole(Tappable *t, QAccessible::Role role);

// Gives a container the role heard for it: the list a strip's tabs lie in
// (`PageTabList`), the group of a single choice (`Grouping`), a table or
// its rows. Set it before the container is first shown. Qt describes a
// plain QWidget itself: use a RoleBox there, or a class of the container's
// own.
void setContainerRole(QWidget *container, QAccessible::Role role);

// Names the sheet or dialog `label` lies in by `title` (the kit's sheet
// title and confirmation do it); a sheet without a shown title names its
// content instead (setAccessibleName).
void markOverlayTitle(QWidget *label, const QString &title);
// Marks a dialog's content as asking a question: an alert dialog, its
// description the question.
void markQuestion(QWidget *content, const QString &question);

// The properties the two above set, as the frame's dialogs read them.
inline constexpr char kOverlayTitle[] = "_ilv_overlayTitle";
inline constexpr char kQuestion[] = "_ilv_question";

} // namespace a11y

//     auto *tabs = new RoleBox(QAccessible::PageTabList);
class RoleBox : public QWidget {
    Q_OBJECT
public:
    explicit RoleBox(QAccessible::Role role, QWidget *parent = nullptr);
};

} // namespace ilv
