#pragma once
// The spacings the screens are built from: gaps between elements, the inner
// spacing of boxes and the margins of columns, in logical pixels.
//
//     l->setSpacing(Space::s);                          // 8 between the rows
//     l->setContentsMargins(Space::margins(Space::l));  // 16 all round
//
// A measure that belongs to one element (a tag's 7 by 3, a button's 18 by
// 14) stays with that element's metrics.

#include <QMargins>

namespace ilv::Space {

inline constexpr int hair = 2;     // a subtitle under its title
inline constexpr int xxs = 4;      // a line and its note
inline constexpr int xs = 6;       // chips and tags in a wrap
inline constexpr int s = 8;        // buttons in a row, tiles in a grid
inline constexpr int sm = 10;      // a section label and what it heads
inline constexpr int m = 12;       // cards in a list; inner spacing of a box
inline constexpr int ml = 14;      // inner spacing of a card
inline constexpr int l = 16;       // the side margin of a column
inline constexpr int xl = 20;      // the top of a page's column
inline constexpr int section = 22; // between two sections of a page
inline constexpr int xxl = 24;     // around a state standing alone

// The same spacing on all four sides.
constexpr QMargins margins(int all) { return {all, all, all, all}; }
// `x` left and right, `y` above and below.
constexpr QMargins margins(int x, int y) { return {x, y, x, y}; }

} // namespace ilv::Space

// The corner radii of boxes, in logical pixels. A radius that belongs to one
// element's metrics (a check box's 5) stays there.
namespace ilv::Radius {

inline constexpr double mark = 4;    // a small mark: a badge, a bar's end
inline constexpr double control = 6; // a control, a day of a month, a small tile
inline constexpr double box = 8;     // a card, a box, a row
inline constexpr double panel = 10;  // a panel that stands out: a cover, a strip

} // namespace ilv::Radius
