#include "framework/editoptions.h"

#include "core/apperror.h"
#include "core/typedentry.h"
#include "data/data.h"

#include <QLineEdit>

void ForceCapitals(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

void OneLineField(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        const QString line = TypedEntry::SingleLine(text);
        if (line == text)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(line);
        edit->setCursorPosition(cursor);
    });
}

void LimitToColumn(QLineEdit *edit, TdmData &data, const QString &table, const QString &column)
{
    // Without the database the edit stays unlimited: the database itself
    // refuses a text that is too long, and the user sees why when it does.
    try {
        if (const int length = data.ColumnLength(table, column); length > 0)
            edit->setMaxLength(length);
    } catch (const AppError &) {
    }
}
