/*
 * Puts a question to the operator as one message built from captioned answers, and returns the
 * button that comes back.
 */
#include "frame/StartUpChoice.h"

namespace frame {

unsigned startUpChoice(errors::ErrorManager& errors, const QString& text, const std::vector<Choice>& choices)
{
    errors::Message m;
    m.caption = errors::caption::ExcuseMe;
    m.text = text;
    m.icon = errors::Icon::Question;
    m.buttons = 0;
    for (const Choice& c : choices) {
        m.buttons |= c.button;
        m.buttonTexts.emplace_back(c.button, c.caption);
    }
    // Without choices, Ok is the default though no button is set.
    m.defaultButton = choices.empty() ? errors::Ok : choices.back().button;
    return errors.show(m);
}

} // namespace frame
