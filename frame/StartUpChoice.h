#pragma once

#include "platform/errors/ErrorManager.h"

#include <QString>

#include <vector>

namespace frame {

// One answer of a start-up question: the button it comes back as, and its caption.
struct Choice {
    errors::Button button;
    QString caption;
};

// A question the start-up asks before the frame opens (what to do with books
// that are not in order), with answers captioned as the case needs. Returns
// the chosen answer's button; unanswered (no presenter, silent) it is the
// last choice, which is to be the one that changes nothing.
unsigned startUpChoice(errors::ErrorManager& errors, const QString& text, const std::vector<Choice>& choices);

} // namespace frame
