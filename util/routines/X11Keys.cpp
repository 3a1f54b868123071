/*
 * Translates Windows virtual-key codes into X11 keysyms, as a name or as a number. Both lookups
 * test the same four contiguous ranges first and compute the answer from the offset, then fall
 * back to a linear search of one constant table. The ranges in the two functions must stay in
 * step, or a key's name and number would disagree. There is no mutable state, so calls need no
 * particular order.
 */
#include "util/routines/X11Keys.h"

namespace util {

namespace {

// Both name and sym must denote the same keysym, since keySymName reads one and keySym the other.
struct Named {
    int vk;
    const char* name;
    unsigned long sym;
};

// The keys outside the letter, digit, pad digit and function ranges, with
// their keysyms (the values X11 and the portal give those names).
constexpr Named Keys[] = {
    {0x08, "BackSpace", 0xff08},    {0x09, "Tab", 0xff09},          {0x0D, "Return", 0xff0d},
    {0x10, "Shift_L", 0xffe1},      {0x11, "Control_L", 0xffe3},    {0x12, "Alt_L", 0xffe9},
    {0x13, "Pause", 0xff13},        {0x14, "Caps_Lock", 0xffe5},    {0x1B, "Escape", 0xff1b},
    {0x20, "space", 0x20},          {0x21, "Prior", 0xff55},        {0x22, "Next", 0xff56},
    {0x23, "End", 0xff57},          {0x24, "Home", 0xff50},         {0x25, "Left", 0xff51},
    {0x26, "Up", 0xff52},           {0x27, "Right", 0xff53},        {0x28, "Down", 0xff54},
    {0x2A, "Print", 0xff61},        {0x2C, "Print", 0xff61},        {0x2D, "Insert", 0xff63},
    {0x2E, "Delete", 0xffff},       {0x5B, "Super_L", 0xffeb},      {0x5C, "Super_R", 0xffec},
    {0x6A, "KP_Multiply", 0xffaa},  {0x6B, "KP_Add", 0xffab},       {0x6D, "KP_Subtract", 0xffad},
    {0x6E, "KP_Decimal", 0xffae},   {0x6F, "KP_Divide", 0xffaf},    {0x90, "Num_Lock", 0xff7f},
    {0x91, "Scroll_Lock", 0xff14},  {0xA0, "Shift_L", 0xffe1},      {0xA1, "Shift_R", 0xffe2},
    {0xA2, "Control_L", 0xffe3},    {0xA3, "Control_R", 0xffe4},    {0xA4, "Alt_L", 0xffe9},
    {0xA5, "Alt_R", 0xffea},        {0xBA, "semicolon", 0x3b},      {0xBB, "equal", 0x3d},
    {0xBC, "comma", 0x2c},          {0xBD, "minus", 0x2d},          {0xBE, "period", 0x2e},
    {0xBF, "slash", 0x2f},          {0xC0, "grave", 0x60},          {0xDB, "bracketleft", 0x5b},
    {0xDC, "backslash", 0x5c},      {0xDD, "bracketright", 0x5d},   {0xDE, "apostrophe", 0x27},
};

// The result points into the constant table, so it stays valid and is not to be freed; it is null
// when no row matches.
const Named* named(int vk)
{
    for (const Named& k : Keys)
        if (k.vk == vk)
            return &k;
    return nullptr;
}

} // namespace

QString keySymName(int vk)
{
    if (vk >= 0x41 && vk <= 0x5A)
        return QString(QChar(u'a' + (vk - 0x41)));
    if (vk >= 0x30 && vk <= 0x39)
        return QString(QChar(u'0' + (vk - 0x30)));
    if (vk >= 0x60 && vk <= 0x69)
        return QStringLiteral("KP_") + QChar(u'0' + (vk - 0x60));
    // The + 1 is needed because 0x70 is F1: 0x87 gives 23 + 1, hence "F24".
    if (vk >= 0x70 && vk <= 0x87)
        return QStringLiteral("F") + QString::number(vk - 0x70 + 1);
    const Named* k = named(vk);
    return k ? QString::fromLatin1(k->name) : QString();
}

unsigned long keySym(int vk)
{
    if (vk >= 0x41 && vk <= 0x5A)
        return 0x61 + (vk - 0x41);
    if (vk >= 0x30 && vk <= 0x39)
        return 0x30 + (vk - 0x30);
    if (vk >= 0x60 && vk <= 0x69)
        return 0xffb0 + (vk - 0x60);
    // Function keysyms are consecutive too: 0x7B is offset 11, giving 0xffc9, F12.
    if (vk >= 0x70 && vk <= 0x87)
        return 0xffbe + (vk - 0x70);
    const Named* k = named(vk);
    return k ? k->sym : 0;
}

} // namespace util
