/*
 * Turns the rows of an item model into an exported document. The caller first gets Parts (titles,
 * header, footer, column kinds), then a Writer for the chosen format built on those parts. Fill
 * then walks the rows and hands each row's cell texts to the writer. ValueText gives the
 * locale-dependent text of each value, and DataText the fixed text used by "CSV (data)". Output
 * goes to a QSaveFile, to a temporary file that writeDocx packages for Word, or to memory for the
 * clipboard. A Progress callback is asked every 200 rows and can cancel the export.
 */
#include "framework/datasetexporter.h"

#include "core/apperror.h"
#include "core/clock.h"
#include "core/datetimevalue.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "framework/export/delimitedwriter.h"
#include "framework/export/docxpackage.h"
#include "framework/export/htmlwriter.h"
#include "framework/export/rtfwriter.h"
#include "framework/export/textwriter.h"
#include "framework/export/wordwriter.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <memory>

using namespace ExportDocument;
using Format = TDatasetExporter::Format;

namespace {

// Rows between two flushes and progress calls; this bounds how much output the writer holds in
// memory.
constexpr int ProgressStep = 200;

// Hands on what the writer has produced so far.
void flush(Writer &writer, QFileDevice &file)
{
    // take hands over only the bytes produced since the last take, so each flush appends to the
    // file. A short write throws AppError instead of leaving a truncated document.
    const QByteArray bytes = writer.take();
    if (file.write(bytes) != bytes.size())
        throw AppError(cannotWrite(file.fileName(), file.errorString()));
}

std::unique_ptr<Writer> fileWriter(Format format, const Parts &parts)
{
    // Clipboard and both CSV formats share DelimitedWriter and differ only in its style. A value
    // outside the enum gets a null pointer.
    switch (format) {
    case Format::Html: return std::make_unique<HtmlWriter>(parts);
    case Format::Word: return std::make_unique<WordWriter>(parts);
    case Format::Text: return std::make_unique<TextWriter>(parts);
    case Format::Rtf: return std::make_unique<RtfWriter>(parts);
    case Format::Clipboard:
        return std::make_unique<DelimitedWriter>(parts, DelimitedWriter::Style::Tabs);
    case Format::Csv: return std::make_unique<DelimitedWriter>(parts, DelimitedWriter::Style::Csv);
    case Format::CsvData:
        return std::make_unique<DelimitedWriter>(parts, DelimitedWriter::Style::Data);
    }
    return {};
}

bool isNumber(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A value the formats write as a number, date, time or Boolean; every other
// value is written as text.
bool isTypedValue(int typeId)
{
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return true;
    default:
        return isNumber(typeId);
    }
}

// A column's type is the type of its first value that is not null.
bool numberColumn(const QAbstractItemModel &model, int column)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        // Only column 0 of the data role is read. A column whose values are all null, or a model
        // with no rows, counts as text.
        const QVariant value = model.index(row, column).data();
        if (!value.isNull())
            return isNumber(value.typeId());
    }
    return false;
}

// A date format that writes the year in full: a year of two digits reads as
// another century in some programs ("12/30/99").
QString withFullYear(QString format)
{
    // The lookarounds match only a lone "yy": "M/d/yy" becomes "M/d/yyyy", while "dd.MM.yyyy"
    // stays as it is, because each pair inside "yyyy" has a neighbouring y.
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    return format.replace(shortYear, QStringLiteral("yyyy"));
}

// A duration as hours, minutes and seconds, the hours going past 24 and
// written with at least this many digits.
QString durationText(qint64 msecs, int hourDigits = 2)
{
    // With 3,723,000 ms: 3723 seconds, hours 1 padded to "01", minutes 3723/60 % 60 = 2 and
    // seconds 3723 % 60 = 3, giving "01:02:03". With one hour digit it gives "1:02:03".
    const qint64 seconds = msecs / 1000;
    QString text = QString::number(seconds / 3600).rightJustified(hourDigits, u'0');
    for (const qint64 part : {seconds / 60 % 60, seconds % 60}) {
        text += u':';
        text += QChar(char16_t(u'0' + part / 10));
        text += QChar(char16_t(u'0' + part % 10));
    }
    return text;
}

QString withRowCount(QString text, int rows)
{
    // A footer "%d records" over 1500 rows becomes "1500 records".
    return text.replace(QLatin1String("%d"), QString::number(rows));
}

} // namespace

QString TDatasetExporter::FormatInfo::filter() const
{
    return QStringLiteral("%1 (*.%2)").arg(description, extension);
}

const QList<TDatasetExporter::FormatInfo> &TDatasetExporter::Formats()
{
    static const QList<FormatInfo> formats = {
        {Format::Html, QStringLiteral("HTML"), QStringLiteral("HTML Documents"),
         QStringLiteral("html")},
        {Format::Word, QStringLiteral("Word"), QStringLiteral("Word Documents"),
         QStringLiteral("docx")},
        {Format::Text, QStringLiteral("Text"), QStringLiteral("Text Files"), QStringLiteral("txt")},
        {Format::Rtf, QStringLiteral("RTF"), QStringLiteral("Rich Text Format"),
         QStringLiteral("rtf")},
        {Format::Clipboard, QStringLiteral("Clipboard"), {}, {}},
        {Format::Csv, QStringLiteral("CSV"), QStringLiteral("CSV Files"), QStringLiteral("csv")},
        {Format::CsvData, QStringLiteral("CSV (data)"), QStringLiteral("CSV Files"),
         QStringLiteral("csv")},
    };
    return formats;
}

const TDatasetExporter::FormatInfo &TDatasetExporter::Info(Format format)
{
    for (const FormatInfo &info : Formats()) {
        if (info.format == format)
            return info;
    }
    // Formats lists every enumerator, so the loop always returns.
    Q_UNREACHABLE();
}

// m_locale is declared before the format members, so it is already the default locale when their
// initializers read its formats.
TDatasetExporter::TDatasetExporter(const QAbstractItemModel &model)
    : m_model(model),
      m_header(Prompter::applicationTitle()),
      m_footer(Messages::text(Msg::RecordCount)),
      m_dateFormat(withFullYear(m_locale.dateFormat(QLocale::ShortFormat))),
      m_dateTimeFormat(m_locale.dateFormat(QLocale::LongFormat)),
      m_timeFormat(m_locale.timeFormat(QLocale::ShortFormat))
{
    // Set once here; every number ValueText writes then has no thousands separator (1234.5, not
    // 1,234.5).
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator);
}

QString TDatasetExporter::ValueText(const QVariant &value, bool duration) const
{
    if (value.isNull())
        return {};
    // A duration is checked before the type switch, so a duration field's time never reaches the
    // clock-time format.
    if (duration && value.typeId() == QMetaType::QTime)
        return durationText(value.toTime().msecsSinceStartOfDay());
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        // The first day of the calendar stands for a date that is not set.
        if (value.toDate() == DateTimeValue::origin())
            return {};
        return m_locale.toString(value.toDate(), m_dateFormat);
    case QMetaType::QDateTime: return m_locale.toString(value.toDateTime(), m_dateTimeFormat);
    case QMetaType::QTime: return m_locale.toString(value.toTime(), m_timeFormat);
    case QMetaType::Double:
    case QMetaType::Float:
        // FloatingPointShortest writes the fewest digits that read back to the same double: 0.1
        // gives "0.1", not "0.100000".
        return m_locale.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    default: return value.toString();
    }
}

QString TDatasetExporter::DataText(const QVariant &value, bool duration)
{
    if (value.isNull())
        return {};
    // Hours here are unpadded (one digit minimum), so 5 min 30 s gives "0:05:30".
    if (duration && value.typeId() == QMetaType::QTime)
        return durationText(value.toTime().msecsSinceStartOfDay(), 1);
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QDate:
        if (value.toDate() == DateTimeValue::origin())
            return {};
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        // A fixed pattern with no time zone, so the text is the same in every locale.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    default: return value.toString();
    }
}

Parts TDatasetExporter::DocumentParts() const
{
    const int rows = m_model.rowCount();
    // An injected clock makes the "Created:" stamp predictable; otherwise the system time is used.
    const QDateTime now = m_clock ? m_clock->now() : SystemClock().now();
    Parts parts;
    parts.header = withRowCount(m_header, rows);
    parts.footer = withRowCount(m_footer, rows);
    parts.created = QLatin1String("Created: ") + m_locale.toString(now, m_dateTimeFormat);
    // The column list comes from the same filter Fill uses, so titles and cells line up.
    for (int column : writtenColumns())
        parts.columns.append({m_model.headerData(column, Qt::Horizontal).toString(),
                              numberColumn(m_model, column)});
    return parts;
}

QList<int> TDatasetExporter::writtenColumns() const
{
    QList<int> columns;
    // Without a filter every column is written; with one, only the columns for which it returns
    // true, in model order.
    for (int column = 0; column < m_model.columnCount(); ++column)
        if (!m_written || m_written(column))
            columns << column;
    return columns;
}

bool TDatasetExporter::Fill(Writer &writer, QFileDevice *file, const Progress &progress,
                            bool data) const
{
    const int rows = m_model.rowCount();
    const QList<int> columns = writtenColumns();
    QList<bool> durations;
    // Duration fields are matched by column title, once per export rather than once per cell.
    for (int column : columns)
        durations << m_durationFields.contains(
            m_model.headerData(column, Qt::Horizontal).toString());
    QStringList cells;
    QHash<qint64, QString> dayTexts;
    for (int row = 0; row < rows; ++row) {
        // Row 0 is included, so the callback first sees (0, total) before any row is written. A
        // false return stops here, and finish is never called.
        if (row % ProgressStep == 0) {
            if (file)
                flush(writer, *file);
            if (progress && !progress(row, rows))
                return false;
        }
        cells.clear();
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QVariant value = m_model.index(row, columns[i]).data();
            QString text;
            if (value.typeId() == QMetaType::QDate && !value.isNull()) {
                // A list holds a few thousand days among its rows: each
                // is written once.
                const qint64 day = value.toDate().toJulianDay();
                auto known = dayTexts.constFind(day);
                if (known == dayTexts.cend())
                    known = dayTexts.insert(day, data ? DataText(value, false) : ValueText(value, false));
                text = *known;
            } else {
                text = data ? DataText(value, durations[i]) : ValueText(value, durations[i]);
            }
            // Numbers, dates, times and Booleans pass as they are. Every other value, including an
            // invalid QVariant, goes through the writer's textCell.
            cells << (isTypedValue(value.typeId()) ? text : writer.textCell(text));
        }
        writer.row(row, cells);
    }
    // finish runs only when every row was written, so a cancelled document is never closed off.
    writer.finish();
    if (file)
        flush(writer, *file);
    // After the last flush the callback sees (rows, rows). Its answer can still cancel; an empty
    // model reports (0, 0).
    return !progress || progress(rows, rows);
}

bool TDatasetExporter::ExportToFile(Format format, const QString &path,
                                    const Progress &progress) const
{
    const Parts parts = DocumentParts();
    const std::unique_ptr<Writer> writer = fileWriter(format, parts);
    // Word output is first written as a plain stream to a temporary file, which writeDocx then
    // packages at the target path. The temporary file is removed when it goes out of scope.
    if (format == Format::Word) {
        QTemporaryFile document;
        if (!document.open())
            throw AppError(cannotWrite(path, document.errorString()));
        if (!Fill(*writer, &document, progress))
            return false;
        document.close();
        writeDocx(path, document.fileName());
        return true;
    }
    // A cancelled or failed export leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(cannotWrite(path, file.errorString()));
    // Only "CSV (data)" passes true, which switches every cell to DataText.
    if (!Fill(*writer, &file, progress, format == Format::CsvData))
        return false;
    // Until commit the target is untouched. Returning false or throwing lets QSaveFile discard the
    // partial output.
    if (!file.commit())
        throw AppError(cannotWrite(path, file.errorString()));
    return true;
}

bool TDatasetExporter::CopyToClipboard(const Progress &progress) const
{
    const Parts parts = DocumentParts();
    DelimitedWriter writer(parts, DelimitedWriter::Style::Tabs);
    // With no file nothing is flushed, so the whole document stays in the writer until take
    // collects it as UTF-8.
    if (!Fill(writer, nullptr, progress))
        return false;
    QGuiApplication::clipboard()->setText(QString::fromUtf8(writer.take()));
    return true;
}
