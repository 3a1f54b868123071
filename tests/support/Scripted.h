#pragma once

// What widget tests share: the operator's hands, and a person who answers messages.

#include "platform/errors/Message.h"
#include "tests/support/Operator.h"

#include <QStringList>

#include <vector>

namespace testing_support {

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
