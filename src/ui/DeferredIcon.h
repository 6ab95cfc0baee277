#pragma once
// An icon whose pictures are made when it is first drawn or asked for a picture: the program
// gives a few hundred commands their icons at start, cut from picture strips that need decoding
// or read from the style's files, and most of them are drawn later or never (menus, hot and
// disabled states).

#include <QIcon>

#include <functional>

namespace orv::ui {

// `make` builds the real icon; it runs at most once, on the interface thread. The icon reports
// itself as not null until then: give it only for pictures that exist.
QIcon DeferredIcon(std::function<QIcon()> make);

}  // namespace orv::ui
