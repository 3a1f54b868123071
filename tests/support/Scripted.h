#pragma once

// What widget tests share: letting posted work run, and a person who answers messages.

#include "platform/errors/Message.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

#include <vector>

namespace testing_support {

// Runs what the windows posted, deferred deletes included.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Answers the messages with the scripted buttons in turn, then with `reply`
// (0: the message's default button), and remembers them.
struct Operator : errors::Presenter {
    std::vector<unsigned> answers;
    unsigned reply = 0;
    std::vector<errors::Message> shown;
    unsigned present(const errors::Message& m) override
    {
        shown.push_back(m);
        if (!answers.empty()) {
            const unsigned a = answers.front();
            answers.erase(answers.begin());
            return a;
        }
        return reply ? reply : m.defaultButton;
    }
    QStringList captions() const
    {
        QStringList out;
        for (const errors::Message& m : shown)
            out << m.caption;
        return out;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const errors::Message& m : shown)
            out << m.text;
        return out;
    }
    bool saw(const QString& text) const
    {
        for (const errors::Message& m : shown)
            if (m.text.contains(text))
                return true;
        return false;
    }
};

} // namespace testing_support
