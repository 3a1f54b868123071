#include "tables/security/SecurityLook.h"

#include "data/SettingsRecord.h"
#include "platform/window/Form.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace security {

SetupLook readSetupLook(data::Context& ctx)
{
    SetupLook look;
    if (data::readSetUp(ctx)) {
        look.colour = ctx.SET.COLOR;
        look.scrollBar = ctx.SET.SETSCROLLBAR != 0;
    }
    return look;
}

void applyColour(QWidget& w, const SetupLook& look)
{
    window::setBackground(w, look.colour);
}

void applyScrolling(QAbstractItemView& list, QBoxLayout& beside, const SetupLook& look)
{
    if (look.scrollBar)
        return;
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QVBoxLayout;
    QAbstractItemView* view = &list;
    // The keys the list answers to move as the buttons should (a table's
    // Home and End stay in the row without Ctrl).
    const std::tuple<const char*, const char*, Qt::Key, Qt::KeyboardModifiers> buttons[] = {
        {"NavTop", "|<", Qt::Key_Home, Qt::ControlModifier},
        {"NavPageUp", "<<", Qt::Key_PageUp, {}},
        {"NavUp", "<", Qt::Key_Up, {}},
        {"NavDown", ">", Qt::Key_Down, {}},
        {"NavPageDown", ">>", Qt::Key_PageDown, {}},
        {"NavBottom", ">|", Qt::Key_End, Qt::ControlModifier},
    };
    for (const auto& [name, text, key, modifiers] : buttons) {
        auto* b = new QPushButton(QString::fromLatin1(text));
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QPushButton::clicked, view, [view, key, modifiers] {
            QKeyEvent press(QEvent::KeyPress, key, modifiers);
            QCoreApplication::sendEvent(view, &press);
        });
        column->addWidget(b);
    }
    column->addStretch();
    beside.addLayout(column);
}

} // namespace security
