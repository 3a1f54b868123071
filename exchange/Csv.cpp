#include "exchange/Csv.h"

#include "data/Context.h"
#include "data/Library.h"
#include "platform/help/Help.h"
#include "platform/picture/Picture.h"
#include "platform/world/World.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace exchange {

namespace {

const QString StateKey = QStringLiteral("exchange.csv");

struct State {
    std::unique_ptr<QFile> file;
    bool writing = false;
    QString line;
    int position = 0;       // from 1; 0: no further field
    bool firstField = true;
    bool deformatted = false;
    std::int64_t lineNo = 0;   // the physical lines read so far
    std::int64_t recordLine = 0; // the first physical line of the record in hand
};

State& state(data::Context& ctx)
{
    return ctx.local<State>(StateKey);
}

FileChooser& chooser()
{
    static FileChooser c;
    return c;
}

QString fileName(data::Context& ctx)
{
    return ctx.ImportExport_Filename.qstr();
}

void fileMessage(data::Context& ctx, const QString& operation, int code, const QString& why, unsigned buttons,
                 unsigned defaultButton, unsigned* answer = nullptr)
{
    errors::ErrorManager* em = data::Library::get().errors();
    const QString text = QStringLiteral("Error #%1 - %2").arg(code).arg(why.trimmed());
    const unsigned a = em->show(text, operation + QStringLiteral(" ") + fileName(ctx).trimmed(), errors::Icon::Hand,
                                buttons, defaultButton);
    if (answer)
        *answer = a;
}

// The cause of the last failed call, as the system names it.
QString lastCause(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Windows-1252's 0x80 to 0x9F; the rest of its upper half is Latin-1.
const char16_t Cp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// UTF-8 when the line is valid UTF-8, else Windows-1252, line by line, so a
// file edited by hand on another system still reads.
QString decodeLine(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(bytes);
    if (!utf8.hasError())
        return s;
    s.clear();
    s.reserve(bytes.size());
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        s.append(c >= 0x80 && c < 0xA0 ? QChar(Cp1252High[c - 0x80]) : QChar(c));
    }
    return s;
}

// The text of a value as the writer writes it plain.
QString plainOf(const files::Value& v)
{
    if (const auto* t = std::get_if<std::string>(&v))
        return QString::fromStdString(*t);
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return QString::number(*i);
    return picture::plainText(std::get<double>(v));
}

QString escaped(QString s)
{
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    s.replace(QLatin1Char('\n'), QLatin1Char('|'));
    s.remove(QLatin1Char('\r'));
    return s;
}

QString rtrimmed(const QString& s)
{
    int n = int(s.size());
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// The quote that closes the field opened by the quote at `open`: the next
// one not doubled; -1 when there is none. `doubled`: whether a doubled one
// came before it. Read character by character: a search per quote would cost
// more than the few characters of most fields.
int closingQuote(QStringView line, int open, bool* doubled = nullptr)
{
    const QChar* d = line.data();
    const int n = int(line.size());
    for (int i = open + 1; i < n; ++i) {
        if (d[i] != QLatin1Char('"'))
            continue;
        if (i + 1 < n && d[i + 1] == QLatin1Char('"')) {
            if (doubled)
                *doubled = true;
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

void setField(data::Context& ctx, const QString& text)
{
    // The field keeps its 4,000 characters; the context's text cuts.
    ctx.ImportExport_Field = text;
}

} // namespace

void setFileChooser(FileChooser c)
{
    chooser() = std::move(c);
}

bool hasFileChooser()
{
    return bool(chooser());
}

QString exportFileName(const QString& name)
{
    if (name.trimmed().isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    return name + QStringLiteral(".csv");
}

QFileDialog* fileDialog(data::Context& ctx, bool save)
{
    QString start = fileName(ctx).trimmed();
    if (start.isEmpty() || QFileInfo(start).isRelative())
        start = ctx.world().workingFolder();
    auto* d = new QFileDialog(nullptr, save ? QStringLiteral("Export File") : QStringLiteral("Import File"), start,
                              (save ? QStringLiteral("Export Files") : QStringLiteral("Import Files")) +
                                  QStringLiteral(" (*.[cC][sS][vV]);;All Files (*)"));
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save)
        d->setDefaultSuffix(QStringLiteral("csv"));
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    help::setPage(d, save ? QStringLiteral("idh_exportdatafiles.htm") : QStringLiteral("idh_importdatafiles.htm"));
    return d;
}

QString chooseFile(data::Context& ctx, bool save)
{
    QString start = fileName(ctx).trimmed();
    if (start.isEmpty() || QFileInfo(start).isRelative())
        start = ctx.world().workingFolder() + (start.isEmpty() ? QString() : QStringLiteral("/") + start);
    if (chooser())
        return chooser()(ctx, save, start);
    // The file dialog is the one window of the routines; it matches .csv in any case.
    const QString filter = (save ? QStringLiteral("Export Files") : QStringLiteral("Import Files")) +
                           QStringLiteral(" (*.[cC][sS][vV]);;All Files (*)");
    return save ? QFileDialog::getSaveFileName(nullptr, QStringLiteral("Export File"), start, filter)
                : QFileDialog::getOpenFileName(nullptr, QStringLiteral("Import File"), start, filter);
}

// ---------------------------------------------------------------------------
// Writer

bool EXPORTBASIC_OPENFILE(data::Context& ctx, const QString& name)
{
    State& s = state(ctx);
    s.file.reset();
    if (!name.trimmed().isEmpty()) {
        ctx.ImportExport_Filename = name.trimmed();
    } else {
        const QString chosen = exportFileName(chooseFile(ctx, true));
        if (chosen.isEmpty())
            return false;
        ctx.ImportExport_Filename = chosen;
    }
    auto f = std::make_unique<QFile>(fileName(ctx));
    errno = 0;
    // Unbuffered: a line that cannot be written fails as it is added, not later.
    if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        const int code = errno ? errno : int(files::Status::AccessDenied);
        fileMessage(ctx, QStringLiteral("Cannot CREATE"), code, f->errorString(), errors::Ok, errors::Ok);
        return false;
    }
    // The file may carry the firm's card and bank numbers: its owner alone reads it.
    if (QFileInfo(f->fileName()).isFile() && !f->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const int code = errno ? errno : int(files::Status::AccessDenied);
        fileMessage(ctx, QStringLiteral("Cannot OPEN"), code, f->errorString(), errors::Ok, errors::Ok);
        f->close();
        f->remove();
        return false;
    }
    s.file = std::move(f);
    s.writing = true;
    s.line.clear();
    s.position = 1;
    s.firstField = true;
    return true;
}

void EXPORTBASIC_CLEARRECORD(data::Context& ctx)
{
    State& s = state(ctx);
    s.line.clear();
    s.position = 1;
    s.firstField = true;
}

void EXPORTBASIC_APPENDFIELD(data::Context& ctx, const files::Value& value, const QString& picture, bool header)
{
    State& s = state(ctx);
    if (!s.firstField)
        s.line.append(QLatin1Char(','));
    const QString pic = rtrimmed(picture.left(30));
    switch (pictureClass(pic)) {
    case 'S': {
        QString text = plainOf(value);
        if (header)
            text = headerName(text);
        else
            text = escaped(text);
        setField(ctx, text);
        s.line.append(QLatin1Char('"')).append(rtrimmed(text)).append(QLatin1Char('"'));
        break;
    }
    case 'N': {
        const QString text = plainOf(value).trimmed().left(49);
        setField(ctx, text);
        s.line.append(text);
        break;
    }
    default: {
        QString text;
        if (pic.isEmpty())
            text = plainOf(value);
        else if (const auto* t = std::get_if<std::string>(&value))
            text = picture::format(pic, QString::fromStdString(*t));
        else
            text = picture::format(pic, files::toReal(value));
        // A date's picture pads a one-digit month with a blank, which a
        // spreadsheet takes for text, not a date: it is left out.
        if (pic.size() > 1 && pic.at(1).toUpper() == QLatin1Char('D')) {
            int lead = 0;
            while (lead < text.size() && text.at(lead) == QLatin1Char(' '))
                ++lead;
            text.remove(0, lead);
        }
        // Quotes doubled here too, so that every line written reads back.
        text = escaped(text);
        setField(ctx, text);
        s.line.append(QLatin1Char('"')).append(text).append(QLatin1Char('"'));
        break;
    }
    }
    s.position = int(s.line.size()) + 1;
    s.firstField = false;
}

bool EXPORTBASIC_ADDRECORD(data::Context& ctx)
{
    State& s = state(ctx);
    if (!s.file || !s.writing)
        return false;
    const QByteArray bytes = rtrimmed(s.line).toUtf8() + "\r\n";
    for (;;) {
        errno = 0;
        if (s.file->write(bytes) == bytes.size())
            return true;
        const int code = errno ? errno : int(files::Status::FileSystem);
        unsigned answer = errors::Abort;
        fileMessage(ctx, QStringLiteral("Cannot ADD to"), code, lastCause(code), errors::Abort | errors::Retry,
                    errors::Abort, &answer);
        if (answer != errors::Retry)
            return false;
    }
}

void EXPORTBASIC_CLOSEFILE(data::Context& ctx)
{
    State& s = state(ctx);
    if (!s.file)
        return;
    errno = 0;
    const bool flushed = s.file->flush();
    s.file->close();
    if (!flushed || s.file->error() != QFileDevice::NoError) {
        const int code = errno ? errno : int(files::Status::FileSystem);
        fileMessage(ctx, QStringLiteral("Cannot CLOSE"), code, s.file->errorString(), errors::Ok, errors::Ok);
    }
    s.file.reset();
    s.writing = false;
}

// ---------------------------------------------------------------------------
// Reader

namespace {

// Opens the named file for reading; its size, or 0 (a message when it could not be opened).
std::int64_t openForReading(data::Context& ctx, State& s)
{
    auto f = std::make_unique<QFile>(fileName(ctx));
    errno = 0;
    if (!f->open(QIODevice::ReadOnly)) {
        const int code = errno ? errno : int(files::Status::NoFile);
        fileMessage(ctx, QStringLiteral("Cannot OPEN"), code, f->errorString(), errors::Ok, errors::Ok);
        return 0;
    }
    const std::int64_t size = f->size();
    if (size == 0)
        return 0;
    s.file = std::move(f);
    s.writing = false;
    s.line.clear();
    s.position = 0;
    s.lineNo = 0;
    s.recordLine = 0;
    return size;
}

} // namespace

std::int64_t IMPORTBASIC_OPENFILE(data::Context& ctx, const QString& name)
{
    State& s = state(ctx);
    s.file.reset();
    if (!name.trimmed().isEmpty()) {
        ctx.ImportExport_Filename = name.trimmed();
        return openForReading(ctx, s);
    }
    for (;;) {
        const QString chosen = chooseFile(ctx, false);
        if (chosen.isEmpty())
            return 0;
        ctx.ImportExport_Filename = chosen;
        if (!QFileInfo(chosen).exists() || QFileInfo(chosen).size() != 0)
            return openForReading(ctx, s);
        data::Library::get().errors()->show(QStringLiteral("That file is empty!  Please pick another file."),
                                            QStringLiteral("Attention!"), errors::Icon::Information);
    }
}

void IMPORTBASIC_RESETFILE(data::Context& ctx, bool)
{
    // Reading is buffered ahead anyway: the quick-scan flag asks for nothing more.
    State& s = state(ctx);
    if (s.file && !s.writing)
        s.file->seek(0);
    s.line.clear();
    s.position = 0;
    s.lineNo = 0;
    s.recordLine = 0;
}

namespace {

// One physical line without its line end; its bytes with it (0 at the end).
std::int64_t physicalLine(State& s, QString& text)
{
    if (s.file->atEnd())
        return 0;
    QByteArray bytes = s.file->readLine();
    if (bytes.isEmpty())
        return 0;
    const std::int64_t count = bytes.size();
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    if (s.lineNo == 0 && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    text = decodeLine(bytes);
    ++s.lineNo;
    return count;
}

// Whether the text ends inside a quoted field: one opened at a field's start
// and not closed by a quote that ends the field (before a comma or the end).
bool endsInQuote(const QString& line)
{
    const QChar* d = line.constData();
    const int n = int(line.size());
    int p = 0;
    while (p < n) {
        if (d[p] != QLatin1Char('"')) {
            while (p < n && d[p] != QLatin1Char(','))
                ++p;
            if (p == n)
                return false;
            ++p;
            continue;
        }
        int q = p + 1;
        for (;;) {
            while (q < n && d[q] != QLatin1Char('"'))
                ++q;
            if (q == n)
                return true;
            if (q + 1 < n && d[q + 1] == QLatin1Char('"')) {
                q += 2;
                continue;
            }
            if (q + 1 == n)
                return false;
            if (d[q + 1] == QLatin1Char(','))
                break;
            ++q; // a stray quote inside the field
        }
        // Behind the comma after the closing quote: a comma inside the field
        // is the field's own.
        p = q + 2;
    }
    return false;
}

constexpr int LineLimit = 64000;

} // namespace

std::int64_t IMPORTBASIC_NEXTRECORD(data::Context& ctx)
{
    State& s = state(ctx);
    if (!s.file || s.writing)
        return 0;
    QString line;
    std::int64_t count = physicalLine(s, line);
    if (count == 0)
        return 0;
    s.recordLine = s.lineNo;
    // A quoted field holding a line break (a spreadsheet's cell) goes on in
    // the next lines. One never closed within the line limit or the file is
    // the rest of its own line, as it always was.
    if (endsInQuote(line)) {
        const qint64 back = s.file->pos();
        const std::int64_t backLine = s.lineNo;
        QString joined = line;
        std::int64_t more = 0;
        bool closed = false;
        QString next;
        while (joined.size() <= LineLimit) {
            const std::int64_t n = physicalLine(s, next);
            if (n == 0)
                break;
            more += n;
            joined += QLatin1Char('\n') + next;
            if (!endsInQuote(joined)) {
                closed = true;
                break;
            }
        }
        if (closed && joined.size() <= LineLimit) {
            line = joined;
            count += more;
        } else {
            s.file->seek(back);
            s.lineNo = backLine;
        }
    }
    s.line = line;
    s.position = 1;
    return count;
}

void IMPORTBASIC_RESETRECORD(data::Context& ctx)
{
    state(ctx).position = 1;
}

namespace {

// The field at `position` (from 1; 0: none left) as the reader takes it: 0
// none, 1 quoted, 2 bare. `text` is its span in the line and `doubled` whether
// it holds doubled quotes still to be undone; the position moves behind it.
int fieldAt(QStringView line, int& position, QStringView& text, bool& doubled)
{
    const int n = int(line.size());
    const int p = position - 1; // from 0
    doubled = false;
    auto restBlank = [&] {
        for (int i = p; i < n; ++i)
            if (line.at(i) != QLatin1Char(' '))
                return false;
        return true;
    };
    if (position <= 0 || p >= n || restBlank()) {
        text = {};
        position = 0;
        return 0;
    }
    if (line.at(p) == QLatin1Char('"')) {
        // Every quote before the closing one (or the line's end) is doubled.
        const int close = closingQuote(line, p, &doubled);
        if (close < 0) {
            text = line.mid(p + 1);
            position = 0;
        } else {
            text = line.mid(p + 1, close - p - 1);
            // Behind the closing quote's follower, normally the comma.
            position = close + 3;
            if (position > n + 1)
                position = 0;
        }
        return 1;
    }
    const int comma = int(line.indexOf(QLatin1Char(','), p));
    if (comma >= 0) {
        text = line.mid(p, comma - p);
        position = comma + 2;
    } else {
        text = line.mid(p);
        position = 0;
    }
    return 2;
}

QString undoneQuotes(QStringView text)
{
    QString field = text.toString();
    field.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return field;
}

} // namespace

int IMPORTBASIC_NEXTFIELD(data::Context& ctx)
{
    State& s = state(ctx);
    s.deformatted = false;
    QStringView text;
    bool doubled = false;
    const int kind = fieldAt(s.line, s.position, text, doubled);
    setField(ctx, doubled ? undoneQuotes(text) : text.toString());
    return kind;
}

void splitRecord(data::Context& ctx, RecordFields& out, std::size_t most)
{
    const State& s = state(ctx);
    out.fields.clear();
    out.undone.clear();
    int position = s.position > 0 ? 1 : 0;
    QStringView text;
    bool doubled = false;
    while (out.fields.size() < most && fieldAt(s.line, position, text, doubled) != 0) {
        if (doubled) {
            out.undone.push_back(undoneQuotes(text));
            text = out.undone.back();
        }
        out.fields.push_back(text);
    }
}

void IMPORTBASIC_DEFORMATFIELD(data::Context& ctx, const QString& picture)
{
    State& s = state(ctx);
    if (s.deformatted)
        return;
    const ColumnPicture pic(picture);
    if (pic.formatted()) {
        const QString text = ctx.ImportExport_Field.qstr();
        setField(ctx, pic.deformatText(text, pic.deformat(text)));
    }
    s.deformatted = true;
}

namespace {

} // namespace

// The text with its decimal mark as a point; empty when blank.
QString pointedNumber(const QString& text)
{
    const QString t = rtrimmed(text);
    const int n = int(t.size());
    if (n == 0)
        return {};
    // Both marks, or several commas: the last mark is the decimal one, the
    // others group thousands ("1,234.56", "1.234,56", "1,234,5").
    const int commas = int(t.count(QLatin1Char(',')));
    if (commas > 1 || (commas == 1 && t.contains(QLatin1Char('.')))) {
        const int last = int(std::max(t.lastIndexOf(QLatin1Char(',')), t.lastIndexOf(QLatin1Char('.'))));
        QString out;
        out.reserve(n);
        for (int i = 0; i < n; ++i) {
            const QChar c = t.at(i);
            if (i == last)
                out += QLatin1Char('.');
            else if (c != QLatin1Char(',') && c != QLatin1Char('.'))
                out += c;
        }
        return out;
    }
    const int comma = int(t.indexOf(QLatin1Char(',')));
    if (comma == 0)
        return QStringLiteral("0.") + t.mid(1);
    if (comma == n - 1)
        return t.left(comma);
    if (comma > 0)
        return t.left(comma) + QLatin1Char('.') + t.mid(comma + 1);
    return t;
}

namespace {

QString pointed(data::Context& ctx)
{
    return pointedNumber(ctx.ImportExport_Field.qstr());
}

// The significant digits the number is read from (up to a second point).
int significantDigits(QStringView text)
{
    int digits = 0;
    bool point = false;
    for (const QChar c : text) {
        if (c == u'.') {
            if (point)
                break;
            point = true;
        } else if (c.isDigit() && c.unicode() < 128 && (digits > 0 || c != u'0')) {
            ++digits;
        }
    }
    return digits;
}

} // namespace

QString IMPORTBASIC_DEFORMATCOMMA(data::Context& ctx)
{
    const QString text = pointed(ctx);
    if (text.isEmpty())
        return {};
    return picture::plainText(picture::plainNumber(text));
}

double deformattedNumber(data::Context& ctx)
{
    return numberOfText(ctx.ImportExport_Field.qstr());
}

namespace {

// A plain decimal ("-12.5") of at most 15 significant digits, which every
// reading below takes as itself: most numbers of a file, read without a
// picture and the copies of text that the general reading makes.
std::optional<double> plainDecimal(QStringView text)
{
    const qsizetype n = text.size();
    if (n == 0 || n > 40)
        return std::nullopt;
    char digits[41];
    qsizetype i = 0;
    if (text[0] == u'-')
        digits[i++] = '-';
    int significant = 0, whole = 0, fraction = 0;
    bool point = false;
    std::int64_t integer = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && !point && whole > 0) {
            point = true;
        } else if (c >= u'0' && c <= u'9') {
            ++(point ? fraction : whole);
            if (significant > 0 || c != u'0')
                ++significant;
            if (significant > 15)
                return std::nullopt;
            integer = integer * 10 + (c - u'0');
        } else {
            return std::nullopt;
        }
        digits[i] = char(c);
    }
    if (whole == 0 || (point && fraction == 0))
        return std::nullopt;
    // A whole number of 15 digits or fewer is exact as a double.
    if (!point)
        return integer == 0 ? 0.0 : double(digits[0] == '-' ? -integer : integer);
    double v = 0;
    const auto [end, ec] = std::from_chars(digits, digits + n, v);
    if (ec != std::errc() || end != digits + n)
        return std::nullopt;
    return v == 0 ? 0.0 : v;
}

} // namespace

double numberOfText(QStringView view, bool* reads)
{
    if (const std::optional<double> v = plainDecimal(view)) {
        if (reads)
            *reads = true;
        return *v;
    }
    if (reads)
        *reads = readsAsNumber(view);
    const QString text = pointedNumber(view.toString());
    if (text.isEmpty())
        return 0;
    const double v = picture::plainNumber(text);
    if (v == 0)
        return 0;
    // The text keeps 15 significant digits: a number of no more reads back
    // as itself, without the round trip through its text.
    if (significantDigits(text) <= 15)
        return v;
    return picture::plainText(v).toDouble();
}

bool readsAsNumber(QStringView view)
{
    if (plainDecimal(view))
        return true;
    QString t = pointedNumber(view.toString()).trimmed();
    if (t.isEmpty())
        return true;
    for (const QChar sign : {QChar(u'$'), QChar(u'\u20AC'), QChar(u'\u00A3'), QChar(u'%')})
        t.remove(sign);
    return picture::readPlain(t).has_value();
}

ColumnPicture::ColumnPicture(const QString& picture) : text_(picture.trimmed())
{
    formatted_ = pictureClass(rtrimmed(picture)) == 0 && !text_.isEmpty();
    if (formatted_)
        picture_ = picture::Picture::cached(text_);
}

bool ColumnPicture::isDate() const
{
    return text_.startsWith(QLatin1String("@d"), Qt::CaseInsensitive);
}

std::optional<double> ColumnPicture::deformat(const QString& text) const
{
    // A picture that does not parse reads as a plain number, as everywhere.
    return picture_ ? picture_->deformat(text) : std::optional<double>(picture::plainNumber(text));
}

namespace {

bool readsAsValue(const std::optional<picture::Picture>& p)
{
    using Kind = picture::Picture::Kind;
    return !p || p->kind() == Kind::Number || p->kind() == Kind::Date || p->kind() == Kind::Time;
}

} // namespace

QString ColumnPicture::deformatText(const QString& text, const std::optional<double>& value) const
{
    if (!formatted_)
        return text;
    if (readsAsValue(picture_))
        return value ? picture::plainText(*value) : QString();
    return picture_->deformatText(text);
}

double ColumnPicture::number(const QString& text, const std::optional<double>& value) const
{
    if (!formatted_)
        return numberOfText(text);
    // A whole value reads back from its text as itself.
    if (readsAsValue(picture_) && value && std::trunc(*value) == *value && std::fabs(*value) < 1e15)
        return *value == 0 ? 0.0 : *value;
    return numberOfText(rtrimmed(deformatText(text, value)));
}

void IMPORTBASIC_CLOSEFILE(data::Context& ctx)
{
    State& s = state(ctx);
    if (s.file && !s.writing)
        s.file->close();
    if (!s.writing)
        s.file.reset();
}

QString currentLine(data::Context& ctx)
{
    return state(ctx).line;
}

std::int64_t lineNumber(data::Context& ctx)
{
    return state(ctx).recordLine;
}

std::int64_t linesRead(data::Context& ctx)
{
    return state(ctx).lineNo;
}

int fieldCount(data::Context& ctx)
{
    const QString& line = state(ctx).line;
    if (line.trimmed().isEmpty())
        return 0;
    // The fields the reader takes, and the empty ones that trailing commas stand for.
    const int n = int(line.size());
    int count = 1;
    int p = 0;
    while (p < n) {
        if (line.at(p) == QLatin1Char('"')) {
            const int close = closingQuote(line, p);
            if (close < 0)
                return count;
            p = close + 1;
            if (p < n) {
                ++count; // the follower, normally the comma
                ++p;
            }
            continue;
        }
        const int comma = int(line.indexOf(QLatin1Char(','), p));
        if (comma < 0)
            return count;
        ++count;
        p = comma + 1;
    }
    return count;
}

// ---------------------------------------------------------------------------

QString headerName(const QString& name)
{
    if (!name.contains(QLatin1Char('[')))
        return name;
    QString s = name;
    s.replace(QLatin1Char(','), QLatin1Char('_'));
    s.replace(QLatin1Char('['), QLatin1Char('_'));
    s.replace(QLatin1Char(']'), QLatin1Char(' '));
    return rtrimmed(s);
}

char pictureClass(const QString& picture)
{
    if (picture.size() < 2 || picture.at(0) != QLatin1Char('@'))
        return 0;
    const QChar c = picture.at(1).toUpper();
    return c == QLatin1Char('S') ? 'S' : c == QLatin1Char('N') ? 'N' : 0;
}

QString typeShown(const QString& picture, const QString& textWord)
{
    switch (pictureClass(picture)) {
    case 'S':
        return textWord;
    case 'N':
        return QStringLiteral("Numeric");
    default:
        return picture;
    }
}

} // namespace exchange
