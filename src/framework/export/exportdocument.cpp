#include "framework/export/exportdocument.h"

#include <QDir>

namespace ExportDocument {

namespace {

// Table colours as colour values: red in the low byte, then green, then blue.
QColor fromColorValue(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace

const QColor TableColor = fromColorValue(16777167);
const QColor HeaderColor = fromColorValue(3368601);
const QColor HeaderTextColor = Qt::white;
const QColor OddRowColor = Qt::white;

QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    }
    return text;
}

QString cannotWrite(const QString &path, const QString &reason)
{
    return QStringLiteral("The file %1 could not be written:\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace ExportDocument
