#include "data/rules/DocumentKind.h"

#include <gtest/gtest.h>

namespace {

// A misspelt field name in a row would only fail when an operator reaches
// the code that reads it; every name is checked against the dictionary here.
TEST(DocumentKindRows, everyFieldARowNamesIsInItsTable)
{
    for (const rules::DocumentKind* kind : rules::documentKinds()) {
        SCOPED_TRACE(kind->label);
        for (const char* name : {kind->numberField, kind->printedField, kind->voidField, kind->voidDateField,
                                 kind->voidedByField, kind->memosField})
            EXPECT_NO_THROW(rules::headerField(*kind, name)) << name;
        for (const std::string& name : kind->clearedOnCopy)
            EXPECT_NE(kind->header().field(name), nullptr) << name;
        EXPECT_NE(kind->lines().field(kind->lineNumberField), nullptr) << kind->lineNumberField;
        EXPECT_EQ(kind->numberKey.get().table, &kind->header());
        EXPECT_EQ(kind->linesKey.get().table, &kind->lines());
        EXPECT_NO_THROW(rules::headerField(*kind, kind->salesIdField)) << kind->salesIdField;
    }
    EXPECT_THROW(rules::headerField(rules::invoiceKind(), "NoSuchField"), std::logic_error);
}

} // namespace
