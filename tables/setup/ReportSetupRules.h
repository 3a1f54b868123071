#pragma once

// The report settings form's rules, without its window: the options that
// exclude each other, the font that goes with "Set Fonts", and the wording
// and tax captions that follow the company's tax system.

#include "data/dictionary/Settings.h"
#include "platform/window/Controls.h"
#include "data/rules/TaxSystem.h"

#include <QStringList>

namespace tables::setup {

// Applied on every change: clears what the options exclude in the record and
// says which controls are enabled, shown and how they read.
window::ControlStates reportStates(data::SetRep& ser, rules::TaxSystem system);

// The fixed choices of the form's drop lists, as stored.
const QStringList& envelopeSizes();
const QStringList& paperSizes();
const QStringList& addressLabelSizes();
const QStringList& shippingLabelSizes();
const QStringList& logoSizes(); // 1 to 3

// The captions printed on documents, by field, in the order the form shows them.
const QStringList& reportCaptionFields();
// The group of the headers tabs that starts at that caption (its index in
// reportCaptionFields()); empty where the group above goes on: the
// invoice's, the credit memo's and the purchase order's own captions, then
// the captions they share.
QString captionGroupStartingAt(int index);

} // namespace tables::setup
