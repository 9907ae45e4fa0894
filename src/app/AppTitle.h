#pragma once

#include <QString>

namespace tarnwick::app {

// The title of untitled message and input boxes, made from the product title: its last
// word is cut off, again and again while the rest is longer than 40 characters. A
// one-word title has no word to lose and is kept whole.
QString MakeAppTitle(const QString& productTitle);

} // namespace tarnwick::app
