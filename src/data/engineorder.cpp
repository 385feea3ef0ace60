#include "data/engineorder.h"

#include "data/sqlquery.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>

namespace EngineOrder {

namespace {

// UTF-16 code units mapped so that comparing them compares code points:
// the surrogates go above everything else of the basic plane.
char16_t codePointRank(char16_t unit)
{
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return char16_t(unit + 0x2000);
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    return unit;
}

} // namespace

std::optional<QList<Key>> OrderOf(const QString &sql)
{
    static const QRegularExpression orderLine(QStringLiteral("^\\s*ORDER\\s+BY\\s+(.+?)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption
                                                  | QRegularExpression::MultilineOption);
    static const QRegularExpression item(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_$]*)(?:\\s+(ASC|DESC))?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch line;
    for (auto it = orderLine.globalMatch(sql); it.hasNext();)
        line = it.next();
    if (!line.hasMatch())
        return std::nullopt;
    QList<Key> keys;
    for (const QString &part : line.captured(1).split(QLatin1Char(','))) {
        const QRegularExpressionMatch match = item.match(part);
        if (!match.hasMatch())
            return std::nullopt;
        keys.append({match.captured(1).toUpper(),
                     match.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0});
    }
    return keys;
}

QString WithoutOrder(const QString &sql)
{
    static const QRegularExpression orderLine(QStringLiteral("^\\s*ORDER\\s+BY\\b[^\\n]*\\n?"),
                                              QRegularExpression::CaseInsensitiveOption
                                                  | QRegularExpression::MultilineOption);
    return QString(sql).remove(orderLine);
}

int CompareTexts(QStringView a, QStringView b)
{
    // Trailing blanks make no difference.
    while (a.endsWith(u' '))
        a.chop(1);
    while (b.endsWith(u' '))
        b.chop(1);
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = codePointRank(a[i].unicode());
        const char16_t y = codePointRank(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool TextsCompareByCodePoint(TdmData &data, const QStringList &fields)
{
    if (fields.isEmpty())
        return true;
    QStringList quoted;
    for (const QString &field : fields)
        quoted << QLatin1Char('\'') + QString(field).replace(QLatin1Char('\''), QLatin1String("''"))
                      + QLatin1Char('\'');
    // A text column (types 14 CHAR and 37 VARCHAR) of these names in a
    // character set other than ASCII (2) and UTF8 (4), or with a collation
    // other than its character set's default. NONE (0) is among them: its
    // bytes are ordered as bytes, and read as whatever the connection made
    // of them.
    TSQLQuery query(data);
    query.SetSQL(QStringLiteral(
        "SELECT COUNT(*) FROM RDB$RELATION_FIELDS RF\r\n"
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE\r\n"
        "WHERE RF.RDB$FIELD_NAME IN (%1) AND F.RDB$FIELD_TYPE IN (14, 37)\r\n"
        "AND (F.RDB$CHARACTER_SET_ID NOT IN (2, 4)\r\n"
        "  OR COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, 0) <> 0)\r\n")
                     .arg(quoted.join(QLatin1Char(','))));
    query.Open();
    return query.Next() && query.query().value(0).toInt() == 0;
}

} // namespace EngineOrder
