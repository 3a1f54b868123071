#pragma once

#include <QColor>

namespace window {

// The colours a list's rule gives a row, and the same row while highlighted;
// an invalid colour is the list's own (the desktop's highlight when selected).
struct RowColours {
    QColor text, background, selectedText, selectedBackground;
};

} // namespace window
