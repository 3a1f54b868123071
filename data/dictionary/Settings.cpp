/*
 * Builds the descriptions of the setup, report-settings and running-totals tables, one per record
 * type, on the first call of its table(). Each has one primary key on its record number, at
 * position 0 as the header's KeyRef expects.
 */
#include "data/dictionary/Settings.h"

namespace data {

const files::TableDesc& SetUp::table()
{
    using Self = SetUp;
    static const auto t = [] {
        // The lambda lets the old field name be registered within the one-time initialisation, so
        // no caller gets the description without it.
        auto d = files::describe<SetUp>(
            {"SetUp", "SET", "SetUp.rkd", 208, files::Store::Data},
            {SETUP_FIELDS(FILES_FIELD)},
            {
                {"SET:RecordNo_Key", {"RECORDNO"}, files::Primary},
            });
        // The field was called DisplayShipping before; upgrades carry its data over.
        d->addAlternateName("DisplayShipping", "ShippingMethod");
        return d;
    }();
    return *t;
}

const files::TableDesc& SetRep::table()
{
    using Self = SetRep;
    static const auto t = files::describe<SetRep>(
        {"SetRep", "SER", "SetRep.rkd", 63, files::Store::Data},
        {SETREP_FIELDS(FILES_FIELD)},
        {
            {"SER:RecordNo_Key", {"RECORDNO"}, files::Primary},
        });
    return *t;
}

const files::TableDesc& TotalInv::table()
{
    using Self = TotalInv;
    static const auto t = files::describe<TotalInv>(
        {"TotalInv", "TOT", "Totalinv.rkd", 16, files::Store::Data},
        {TOTALINV_FIELDS(FILES_FIELD)},
        {
            {"TOT:RecordNo_Key", {"RecordNo"}, files::Primary},
        });
    return *t;
}

} // namespace data
