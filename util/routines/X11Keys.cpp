#include "util/routines/X11Keys.h"

#if CORVANTA_X11
#include <X11/Xlib.h>
#endif

namespace util {

QString keySymName(int vk)
{
    if (vk >= 0x41 && vk <= 0x5A)
        return QString(QChar(u'a' + (vk - 0x41)));
    if (vk >= 0x30 && vk <= 0x39)
        return QString(QChar(u'0' + (vk - 0x30)));
    if (vk >= 0x60 && vk <= 0x69)
        return QStringLiteral("KP_") + QChar(u'0' + (vk - 0x60));
    if (vk >= 0x70 && vk <= 0x87)
        return QStringLiteral("F") + QString::number(vk - 0x70 + 1);
    switch (vk) {
    case 0x08: return QStringLiteral("BackSpace");
    case 0x09: return QStringLiteral("Tab");
    case 0x0D: return QStringLiteral("Return");
    case 0x10: return QStringLiteral("Shift_L");
    case 0x11: return QStringLiteral("Control_L");
    case 0x12: return QStringLiteral("Alt_L");
    case 0x13: return QStringLiteral("Pause");
    case 0x14: return QStringLiteral("Caps_Lock");
    case 0x1B: return QStringLiteral("Escape");
    case 0x20: return QStringLiteral("space");
    case 0x21: return QStringLiteral("Prior");
    case 0x22: return QStringLiteral("Next");
    case 0x23: return QStringLiteral("End");
    case 0x24: return QStringLiteral("Home");
    case 0x25: return QStringLiteral("Left");
    case 0x26: return QStringLiteral("Up");
    case 0x27: return QStringLiteral("Right");
    case 0x28: return QStringLiteral("Down");
    case 0x2A:
    case 0x2C: return QStringLiteral("Print");
    case 0x2D: return QStringLiteral("Insert");
    case 0x2E: return QStringLiteral("Delete");
    case 0x5B: return QStringLiteral("Super_L");
    case 0x5C: return QStringLiteral("Super_R");
    case 0x6A: return QStringLiteral("KP_Multiply");
    case 0x6B: return QStringLiteral("KP_Add");
    case 0x6D: return QStringLiteral("KP_Subtract");
    case 0x6E: return QStringLiteral("KP_Decimal");
    case 0x6F: return QStringLiteral("KP_Divide");
    case 0x90: return QStringLiteral("Num_Lock");
    case 0x91: return QStringLiteral("Scroll_Lock");
    case 0xA0: return QStringLiteral("Shift_L");
    case 0xA1: return QStringLiteral("Shift_R");
    case 0xA2: return QStringLiteral("Control_L");
    case 0xA3: return QStringLiteral("Control_R");
    case 0xA4: return QStringLiteral("Alt_L");
    case 0xA5: return QStringLiteral("Alt_R");
    case 0xBA: return QStringLiteral("semicolon");
    case 0xBB: return QStringLiteral("equal");
    case 0xBC: return QStringLiteral("comma");
    case 0xBD: return QStringLiteral("minus");
    case 0xBE: return QStringLiteral("period");
    case 0xBF: return QStringLiteral("slash");
    case 0xC0: return QStringLiteral("grave");
    case 0xDB: return QStringLiteral("bracketleft");
    case 0xDC: return QStringLiteral("backslash");
    case 0xDD: return QStringLiteral("bracketright");
    case 0xDE: return QStringLiteral("apostrophe");
    default: return {};
    }
}

unsigned long x11KeySym(int vk)
{
#if CORVANTA_X11
    const QString name = keySymName(vk);
    return name.isEmpty() ? 0 : XStringToKeysym(name.toLatin1().constData());
#else
    Q_UNUSED(vk);
    return 0;
#endif
}

} // namespace util
