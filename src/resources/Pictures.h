#pragma once
// The pictures of the library's windows, drawn at their design size.
#include <QPixmap>

namespace Pictures {

// The error window's background: a blue band on the left third with the word mark, a white panel
// to the right, a thin blue frame. 479 × 209.
QPixmap ErrorBackground();
// An exclamation mark, white in a dark blue circle. 53 × 57.
QPixmap ExclamationIcon();

}  // namespace Pictures
