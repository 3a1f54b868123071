#pragma once

#include "util/routines/WindowControls.h"

#include <QString>
#include <QVariant>

namespace errors {
class ErrorManager;
}

namespace util {

// Standard message boxes, a filter builder and enabling controls by whether a
// value is filled in. Holds nothing; every answer depends on the arguments.
class vsGenUtilClass {
public:
    explicit vsGenUtilClass(errors::ErrorManager& errors) : errors_(errors) {}

    void MsgInfo(const QString& text, const QString& caption);
    void MsgError(const QString& text, const QString& caption);
    QString MsgWarn(const QString& text, const QString& caption);  // "1" OK, "64" Cancel
    QString MsgYN(const QString& text, const QString& caption);    // "2" Yes, "4" No
    QString Msg(const QString& text, const QString& caption, int kind);
    // Shown only when the working folder holds a DEBUG.INI.
    void MsgDebug(const QString& text, const QString& lastError = {});

    // Appends " AND <condition on field>" to `filter`; low and high are filter
    // text: strings in single quotes ("''" is no bound), numbers as they are,
    // 0 no bound. A bound goes in as one literal: a text that is not exactly one
    // quoted literal (or, for a number, not a number) is quoted whole.
    static void AddToFilter(QString& filter, const QString& field, const QString& low, const QString& high,
                            const QString& type = {});

    // Blank or zero disables the controls first..last (either order), anything
    // else enables them; when `accepted` (left with Tab) is the control before
    // the range, the focus goes into it.
    static void ReliesRange(const QVariant& value, const WindowControls& controls, int first, int last,
                            int accepted = 0, bool leftByTab = false);
    // A filled value enables the control (giving a blank target the default);
    // otherwise the control is disabled and the target cleared.
    static void Relies(const QVariant& value, QVariant& target, QWidget* control, const QString& defaultValue,
                       bool leftByTab = false);

    static bool blankOrZero(const QVariant& v);

private:
    errors::ErrorManager& errors_;
};

} // namespace util
