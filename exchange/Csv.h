#pragma once

#include "platform/files/Types.h"
#include "platform/picture/Picture.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFile;
class QFileDialog;

namespace data {
class Context;
}

// The comma-separated exchange file that the import and export windows read
// and write, one per context: the line in hand, the position in it and the
// file. The field last read or prepared is ctx.ImportExport_Field, the file's
// path ctx.ImportExport_Filename. Usable without windows: given a name, no
// dialog opens.
namespace exchange {

// Where the dialogs ask for a file; tests put in their own. Returns the chosen
// path, empty when cancelled. save: "Export File", else "Import File".
using FileChooser = std::function<QString(data::Context& ctx, bool save, const QString& start)>;
void setFileChooser(FileChooser chooser);
bool hasFileChooser();
// The chooser's answer, through the one set (or the system's dialog).
QString chooseFile(data::Context& ctx, bool save);
// A name typed for an export without an extension gets ".csv".
QString exportFileName(const QString& name);
// The dialog a window awaits (runtime::ask) when no chooser is set.
QFileDialog* fileDialog(data::Context& ctx, bool save);

// Writer.
bool EXPORTBASIC_OPENFILE(data::Context& ctx, const QString& name = {});
void EXPORTBASIC_CLEARRECORD(data::Context& ctx);
void EXPORTBASIC_APPENDFIELD(data::Context& ctx, const files::Value& value, const QString& picture, bool header = false);
bool EXPORTBASIC_ADDRECORD(data::Context& ctx);
void EXPORTBASIC_CLOSEFILE(data::Context& ctx);

// Reader. OPENFILE gives the file's size in bytes, 0 when none was opened;
// NEXTRECORD the bytes of the line read, its line end included (0 at the end).
std::int64_t IMPORTBASIC_OPENFILE(data::Context& ctx, const QString& name = {});
void IMPORTBASIC_RESETFILE(data::Context& ctx, bool quickScan = true);
std::int64_t IMPORTBASIC_NEXTRECORD(data::Context& ctx);
void IMPORTBASIC_RESETRECORD(data::Context& ctx);
// 0 no further field, 1 a quoted field, 2 a bare one.
int IMPORTBASIC_NEXTFIELD(data::Context& ctx);
void IMPORTBASIC_DEFORMATFIELD(data::Context& ctx, const QString& picture);
QString IMPORTBASIC_DEFORMATCOMMA(data::Context& ctx);
// The number DEFORMATCOMMA's text stands for (0 for a blank field).
double deformattedNumber(data::Context& ctx);
// The same for any text: what a field's text is stored as in a number field;
// `reads`, when given, tells whether the text reads as a number (readsAsNumber).
double numberOfText(QStringView text, bool* reads = nullptr);
// Whether a number's text reads as one: a sign, digits, one decimal mark
// (after the thousands marks are taken out), a currency sign or per cent around.
bool readsAsNumber(QStringView text);
void IMPORTBASIC_CLOSEFILE(data::Context& ctx);

// The line being built or last read, as text.
QString currentLine(data::Context& ctx);
// The number of the line last read, from 1: the file's line where the record
// begins (a quoted field may hold line breaks).
std::int64_t lineNumber(data::Context& ctx);
// The file's lines read so far.
std::int64_t linesRead(data::Context& ctx);
// The fields of the record in hand, empty ones behind its last comma counted
// too; 0 for a blank line.
int fieldCount(data::Context& ctx);
// A number's text with its decimal mark as a point, as DEFORMATCOMMA reads it:
// a single comma is the decimal mark; with both marks or several commas the
// last mark is, the others group thousands. Empty for a blank text.
QString pointedNumber(const QString& text);

// The fields of the record in hand as NEXTFIELD takes them one after the
// other, split in one pass: each as the reader leaves it in
// ImportExport_Field before its cut to the field's width (quotes taken off,
// doubled quotes undone). Valid until the next record is read.
struct RecordFields {
    std::vector<QStringView> fields;
    std::vector<QString> undone; // the fields whose doubled quotes were undone
};
// Takes at most `most` fields from the start of the record.
void splitRecord(data::Context& ctx, RecordFields& out, std::size_t most);

// A column's picture as the reader applies it, looked up once for many lines.
class ColumnPicture {
public:
    explicit ColumnPicture(const QString& picture);
    // Read through the picture (a date, a formatted number), not taken as
    // text or as a plain number.
    bool formatted() const { return formatted_; }
    bool isDate() const;
    const QString& text() const { return text_; }
    // A formatted column's value; nullopt when the text is not one of the picture's.
    std::optional<double> deformat(const QString& text) const;
    // What DEFORMATFIELD leaves of the text: a formatted column's reading as
    // text (`value` being deformat()'s answer for it), else the text itself.
    QString deformatText(const QString& text, const std::optional<double>& value) const;
    // The number a number field stores from the text, `value` being deformat()'s answer.
    double number(const QString& text, const std::optional<double>& value) const;

private:
    QString text_;
    bool formatted_ = false;
    std::optional<picture::Picture> picture_;
};

// The pieces of the format, for callers that need them alone.
// A header name as the header line writes it: "[" and "," become "_", "]" a blank.
QString headerName(const QString& name);
// What a picture's first two letters say: 'S' text, 'N' number, else formatted.
char pictureClass(const QString& picture);
// The type a list shows for a picture: text, "Numeric" or the picture itself.
QString typeShown(const QString& picture, const QString& textWord);

} // namespace exchange
