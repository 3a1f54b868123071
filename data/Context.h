#pragma once

#include "data/Globals.h"
#include "data/dictionary/Dictionary.h"
#include "platform/context/ThreadContext.h"
#include "platform/files/RelationManager.h"

// Every table with a manager, with its record-buffer prefix, in the order the
// managers of a context are made.
#define DATA_TABLES(X)                                                                                                 \
    X(Customer, CUS)                                                                                                   \
    X(Referer, REF)                                                                                                    \
    X(Shipping, SHI) X(ImpExp, IMP) X(SerialNo, SEN) X(SCategory, SCA) X(ChckBook, CHE) X(Account, ACC) X(Memos, MEM)  \
        X(Crscription, CRS) X(Vendor, VEN) X(PurDescription, PUD) X(VenFin, VEF) X(Finance, FIN) X(SetUp, SET)         \
            X(PurOrder, PUR) X(TotalInv, TOT) X(Salesman, SAL) X(Stock, STO) X(SetRep, SER) X(Invoice, INV)            \
                X(Special, SPE) X(Ststrend, STS) X(Description, DEC) X(Category, CAT) X(Credit, CRE) X(TagSet_, TS_)   \
                    X(TempFile, TEM) X(TagFile_, TF_) X(TagFilePos_, TP_)

namespace data {

class Context;

// A relation between two tables: the child's key and the fields that link it to its parent.
struct RelationRow {
    const char* parent;
    const char* child;
    const char* childKey;
    std::vector<std::pair<std::string, std::string>> links; // parent field, child field
    files::Rule onUpdate, onDelete;
};
// The relations between the tables, in each parent's order of registration.
const std::vector<RelationRow>& relations();

// The file manager of each table on one context: ctx.Access.Customer.
struct AccessSet {
    explicit AccessSet(Context& c);
#define DATA_ACCESS_MEMBER(label, prefix) files::FileManager label;
    DATA_TABLES(DATA_ACCESS_MEMBER)
#undef DATA_ACCESS_MEMBER
private:
    char end_; // closes the generated list of initialisers
};

// The relation manager of each table on one context: ctx.Relate.Customer.
struct RelateSet {
    explicit RelateSet(AccessSet& a);
#define DATA_RELATE_MEMBER(label, prefix) files::RelationManager label;
    DATA_TABLES(DATA_RELATE_MEMBER)
#undef DATA_RELATE_MEMBER
private:
    char end_;
};

// A context of the data library: the record buffer, file manager and
// relation manager of every table, and the per-context values. A procedure
// called on the same context works on the same buffers.
class Context : public platform::ThreadContext {
public:
    explicit Context(platform::World& world);
    ~Context() override;

#define DATA_BUFFER_MEMBER(label, prefix) ::data::label prefix;
    DATA_TABLES(DATA_BUFFER_MEMBER)
#undef DATA_BUFFER_MEMBER
    ::data::Merge MER; // the mail-merge file's line; the file is text, without a manager

    AccessSet Access;
    RelateSet Relate;

    // The comma-separated reader's and writer's current field and file.
    files::Text<4000> ImportExport_Field;
    files::Text<4096> ImportExport_Filename; // the whole path: a cut one names another file
    // The e-mail message being sent.
    MailMessage MM;

    // The managers by table label (ignoring case); null for an unknown label.
    files::FileManager* accessOf(std::string_view label);
    files::RelationManager* relateOf(std::string_view label);

    // Hands an error manager to every file manager of the context.
    void setErrors(files::ErrorHandler* e);

    // GLO:CopyFlag, which a list's Copy sets; taking it clears it.
    bool takeCopyRequest() override;

private:
    void registerRelations(files::RelationManager& m, const char* label);
};

// The context a data-library procedure runs on.
inline Context& dataContext(platform::ThreadContext& ctx)
{
    return static_cast<Context&>(ctx);
}

// Every thread context of the world is a data context from now on.
void useDataContexts(platform::World& world);

} // namespace data
