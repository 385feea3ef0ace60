#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

class TdmData;

// The order the database gives rows by an ORDER BY, so that rows already
// read can be put in that order without asking the database again.
namespace EngineOrder {

// One field of an ORDER BY.
struct Key
{
    QString field;
    bool descending = false;
};

// The fields of the statement's ORDER BY line ("ORDER BY CL_NAME DESC,
// PR_NAME ASC"); none when it has none or one that is more than field names
// with a direction (an expression, NULLS FIRST, COLLATE).
std::optional<QList<Key>> OrderOf(const QString &sql);

// The statement without its ORDER BY line: two statements that differ only
// there select the same rows.
QString WithoutOrder(const QString &sql);

// Two texts as the engine orders texts in a binary collation: by their
// characters' code points, a text before the longer ones that start with
// it, trailing blanks left out. Negative, zero or positive.
int CompareTexts(QStringView a, QStringView b);

// True when every text column of these names is kept in UTF-8 or ASCII with
// the character set's default collation, whose order CompareTexts follows;
// any other collation is left to the database. A name that is no column of
// a table or view (an expression's alias) counts as such a column only when
// nothing says otherwise. Throws AppError when the database cannot be asked.
bool TextsCompareByCodePoint(TdmData &data, const QStringList &fields);

} // namespace EngineOrder
