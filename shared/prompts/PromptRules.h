#pragma once

#include "data/dictionary/Settings.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// The checks of the report prompts, apart from their windows.
namespace prompts {

// The picture the date entries use: the operator's date picture when it is a
// date picture, else "@d2".
QString datePicture();

enum class DayRole { Range, SingleDate };
// "MonthandYear" asks for one date; anything else for a range.
DayRole dayRole(QStringView selectString);

enum class Focus { None, Start, End, Row, Copies };

// What the date entries say: the dates read (0 for a blank entry, nullopt when
// the text is not a date) and, when OK must be refused, why and where to go.
struct DayAnswer {
    std::optional<std::int32_t> start;
    std::optional<std::int32_t> end;
    QString problem;
    Focus focus = Focus::None;
};
DayAnswer readDays(DayRole role, const QString& picture, const QString& startText, const QString& endText);

inline constexpr int MaxCopies = 255; // GLO:NoCopies is one byte

// What GLO:TestData asks the label prompt for.
struct LabelKind {
    QString title;
    bool copiesAsked = true;            // cheques ask only for the position
    bool onHandOffered = false;         // inventory labels may print what is on hand
    std::optional<std::int32_t> preset; // nullopt: the copies keep GLO:NoCopies
};
// setRep is null when there is no settings record: the presets are then 0.
LabelKind labelKind(int testData, const data::SetRep* setRep);

struct LabelAnswer {
    std::int32_t row = 0;
    std::optional<std::uint8_t> copies; // nullopt: GLO:NoCopies stays as it is
    QString problem;
    Focus focus = Focus::None;
};
// onHand: the copies follow the amount on hand, so GLO:NoCopies becomes 0.
LabelAnswer readLabels(const QString& rowText, const QString& copiesText, bool copiesAsked, bool onHand);

} // namespace prompts
