#pragma once

#include "platform/report/Layout.h"

#include <QRectF>
#include <QString>

#include <vector>

namespace reportkit {

// What the encoder is given: Code 39 without the start and stop asterisks that
// stored values carry (the encoder adds its own), in capitals; the postal code
// as its 5 or 9 digits (the encoder adds the check digit), taken bare or with
// its right check digit. Any other postal value is refused: empty, and why in
// *error.
QString barcodeData(Symbology symbology, const QString& value, QString* error = nullptr);

// Whether the encoder library is linked in; without it bar codes print nothing.
bool barcodesAvailable();

// Where a bar-code font of that size inks its bars in a control's box: they
// stand on the baseline of a line whose top is the box's top and reach up to
// the capital height, so the room above and below a text line keeps stays
// clear for the lines around. Measured as the layouts' text font (Arial's
// metrics); never beyond the box.
QRectF barcodeInk(const QRectF& box, double points, Units units);

// The bars of a value stretched over rect, no human-readable text. Empty for an
// empty value, and with the encoder's reason in *error for a value it refuses.
std::vector<QRectF> barcodeBars(Symbology symbology, const QString& value, const QRectF& rect,
                                QString* error = nullptr);

} // namespace reportkit
