#pragma once

#include "reports/framework/ColumnListing.h"

#include <QString>
#include <QStringList>

#include <vector>

// The pieces listing families build their column rows from: columns of text,
// money and taxes, placed left to right, figures under them, and the rules,
// captions and legends of their total lines.
namespace reports::columns {

inline constexpr Qt::Alignment Right = Qt::AlignRight;
inline const QString Money = QStringLiteral("@n12.2");
inline const QString Due = QStringLiteral("@n-12.2");
inline const QString Tax5 = QStringLiteral("@n13.5");
// The detail area's width on a landscape and on a portrait letter page.
inline constexpr double Landscape = 10000, Portrait = 7500;

ListingColumn plain(const char* caption, const char* field, const char* picture, double width,
                    const char* group = "");
ListingColumn money(const char* caption, const char* field, double width = 800,
                    RunPicture run = RunPicture::Currency, const QString& picture = Money);
// One of the tax system's columns (1 to 3) or the shipping tax (4).
ListingColumn tax(const char* caption, const char* field, int column, double width = 800,
                  RunPicture run = RunPicture::Currency4);

// Left to right from x, each after the one before; a group's column stands
// where it was put, in its header.
std::vector<ListingColumn> placed(std::vector<ListingColumn> columns, double x = 0);
// A copy: callers go on adding columns, which would move a referenced one.
ListingColumn columnOf(const std::vector<ListingColumn>& columns, const QString& field);

// A figure under each of these columns, in its place, summing its printed
// values, named after the field with the suffix ("TOTALDUE" + "2"); in the
// column's run picture unless `keep` keeps the layout's.
std::vector<ListingTotal> sumsUnder(const std::vector<ListingColumn>& columns, const QStringList& fields,
                                    const QString& suffix, bool keep = false, double y = 80);

// A total line's rule from ruleX across to width, and its caption, in its band.
void totalLine(std::vector<ListingText>& texts, const QString& band, const char* caption, double width,
               double ruleX = 0);
void legend(std::vector<ListingText>& texts, const QString& band, const QString& text, double y);

// The columns' captions printed in a band of their own (a group's header, so
// each group repeats them) at y, centred over their columns, in place of the
// page header's; then a rule across the page below them.
std::vector<ListingColumn> headingsIn(std::vector<ListingText>& texts, const QString& band,
                                      std::vector<ListingColumn> columns, double y, double width);

} // namespace reports::columns
