#pragma once

#include "platform/report/Page.h"

#include <QString>

// The display list of a run as text, compared with a file checked in under
// tests/golden/. A change that is meant rewrites the files: run the tests
// with CORVANTA_GOLDEN=update and review the difference in git.
namespace testing_support {

// Every page, every band placed on it and every item of the band, at its
// place in layout units: "text NAME x,y "text" 9b R".
QString displayTrace(const reportkit::PageList& pages);

// Compares the trace with tests/golden/<name>.trace; a difference fails the
// test and prints the lines that differ. The pages' layout is checked too
// (expectCleanLayout).
void expectGolden(const QString& name, const reportkit::PageList& pages);

// Fails the test with each text that overprints another or runs into it on a
// line, crowds a box's caption, is cut or touched by a rule or a box edge, or
// runs off the paper.
void expectCleanLayout(const reportkit::PageList& pages, const QString& what = {});

// The lines of two texts that differ, "-" for the expected and "+" for the actual.
QString lineDiff(const QString& expected, const QString& actual);

} // namespace testing_support
