/*
 * Turns a stored value into the rectangles of its bar code. barcodeBars() first has barcodeData()
 * reduce the value to what the encoder accepts, then lets libzint lay out the symbol and scales
 * its bars to the given rectangle. barcodeInk() works out separately which part of a control's box
 * a bar-code font would fill. Errors are written only when the caller passes a pointer, and
 * success does not clear an earlier text.
 */
#include "platform/report/Barcode.h"

// The build defines CORVANTA_WITH_ZINT where it links libzint; without it
// bar codes print nothing and the log says why.
#ifdef CORVANTA_WITH_ZINT
#include <zint.h>
#endif

#include <algorithm>
#include <memory>

namespace reportkit {

bool barcodesAvailable()
{
#ifdef CORVANTA_WITH_ZINT
    return true;
#else
    return false;
#endif
}

QString barcodeData(Symbology symbology, const QString& value, QString* error)
{
    if (symbology == Symbology::Code39) {
        QString v = value.trimmed();
        v.remove(u'*');
        return v.toUpper();
    }
    // Anything but digits is dropped, so "12345-6789" becomes nine digits; a value with no digits
    // is empty without being an error.
    QString digits;
    for (QChar c : value)
        if (c.isDigit())
            digits += c;
    if (digits.isEmpty())
        return digits;
    // A stored ZIP or ZIP+4 may carry its check digit: the digits then add up
    // to a multiple of ten.
    if (digits.size() == 6 || digits.size() == 10) {
        int sum = 0;
        for (QChar c : digits)
            sum += c.digitValue();
        // For "123455" the sum is 20, so the last digit goes and "12345" remains; "123456" adds up
        // to 21, keeps its six digits and is refused below.
        if (sum % 10 == 0)
            digits.chop(1);
    }
    if (digits.size() != 5 && digits.size() != 9) {
        if (error)
            *error = QStringLiteral("A postal bar code takes 5 or 9 digits and their check digit.");
        return {};
    }
    return digits;
}

QRectF barcodeInk(const QRectF& box, double points, Units units)
{
    // Of the em: the ascent and the capital height of Arial and its metric twin.
    constexpr double Ascent = 1854.0 / 2048, CapHeight = 1467.0 / 2048;
    // With 72 points the em is one inch: the bars then start 387/2048 (about 0.19) inch below the
    // box's top and end at about 0.91 inch, or at the box's bottom if that comes first.
    const double em = (points > 0 ? points : 10) / 72.0 * unitsPerInch(units);
    const double top = box.top() + (Ascent - CapHeight) * em;
    const double bottom = std::min(box.bottom(), box.top() + Ascent * em);
    // A box too low to reach the capital height gives a rectangle of no height, for which
    // barcodeBars() returns no bars.
    if (bottom <= top)
        return QRectF(box.left(), box.top(), box.width(), 0);
    return QRectF(box.left(), top, box.width(), bottom - top);
}

std::vector<QRectF> barcodeBars(Symbology symbology, const QString& value, const QRectF& rect, QString* error)
{
    std::vector<QRectF> bars;
    const QByteArray data = barcodeData(symbology, value, error).toLatin1();
    if (data.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return bars;
#ifndef CORVANTA_WITH_ZINT
    if (error)
        *error = QStringLiteral("The bar-code library (libzint) is not linked in.");
    return bars;
#else
    // The deleter frees the symbol on every return, its vector with it, so bars and error text are
    // copied out before.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        if (error)
            *error = QStringLiteral("The bar-code encoder could not start.");
        return bars;
    }
    symbol->symbology = symbology == Symbology::Code39 ? BARCODE_CODE39 : BARCODE_POSTNET;
    symbol->show_hrt = 0;
    symbol->input_mode = DATA_MODE;
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    // Codes below ZINT_ERROR are warnings and still leave a usable symbol.
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0) {
        if (error)
            *error = QString::fromLatin1(symbol->errtxt);
        return bars;
    }
    // Width and height scale independently, so the symbol fills the rectangle whatever its own
    // proportions; bars of differing height keep their relation.
    const double sx = rect.width() / symbol->vector->width;
    const double sy = rect.height() / symbol->vector->height;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        bars.emplace_back(rect.left() + r->x * sx, rect.top() + r->y * sy, r->width * sx, r->height * sy);
    return bars;
#endif
}

} // namespace reportkit
