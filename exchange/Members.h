#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace files {
class FileManager;
class TableDesc;
struct FieldDesc;
struct KeyDesc;
}

namespace data {
class Context;
}

namespace exchange {

// One kind of record the import and export windows move: the file, its
// letter in the saved assignments, its word in the settings entries, the
// keys, the texts. The seven members are rows of one table.
struct Member {
    QString importProcedure;  // "Win:ImportCustomer"
    QString exportProcedure;  // "Win:ExportCustomer"
    const char* label;        // the data file
    QString letter;           // "C"
    QString word;             // "Cus"
    const char* matchKey;     // the key update mode finds the stored record by
    const char* exportKey;    // the order of the export's lines
    QString importText;       // "Importing Customer Records"
    QString exportText;       // "Exporting Customer Records"
    bool cancelKeepsSaved;    // Cancel sets Save settings to 2
    std::uint8_t countRecord; // the TotalInv record that holds the file's count; 0 none
    // Pictures other than the defaults by type ("@s" and the width for text, "@n1" for a byte).
    std::vector<std::pair<const char*, const char*>> pictures;

    const files::TableDesc& table() const;
    const files::KeyDesc& match() const;
    const files::KeyDesc& order() const;
    // The matching field: the first of the match key.
    const files::FieldDesc& matchField() const;
    files::FileManager& access(data::Context& ctx) const;
};

const std::vector<Member>& members();
const Member* memberOfImport(const QString& procedure);
const Member* memberOfExport(const QString& procedure);

// A field the windows offer: "CUS:Company" and its default picture.
struct Offered {
    QString name;
    QString picture;
    const files::FieldDesc* field;
};

// Every field of the record in its order, but the record number, our own
// columns and the card check codes, which never leave the program.
const std::vector<Offered>& offered(const Member& m);
// The offered field of that name (whole name, case as written, blanks ignored); null for none.
const Offered* offeredField(const Member& m, const QString& name);
// Whether the field is a card's check code.
bool isCheckCode(const files::TableDesc& table, const files::FieldDesc& field);

} // namespace exchange
