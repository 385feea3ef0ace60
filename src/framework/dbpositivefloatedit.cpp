/*
 * A line edit for non-negative amounts that converts between locale-formatted text and a double,
 * binds that value to a data source column, and swaps its base colour on focus. The validator set
 * in SetDecimalPlaces limits what can be typed. Value and SetValue do the conversion, and the
 * binding calls them through its two lambdas.
 */
#include "framework/dbpositivefloatedit.h"

#include "framework/datasource.h"

#include <QDoubleValidator>
#include <QLocale>
#include <QToolTip>

TDBPositiveFloatEdit::TDBPositiveFloatEdit(QWidget *parent) : QLineEdit(parent)
{
    FocusColor = QToolTip::palette().color(QPalette::ToolTipBase);
    // Focus-out restores the base colour taken at construction, so a Base palette change made
    // later is undone on the first loss of focus.
    m_createdColour = palette().color(QPalette::Base);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetDecimalPlaces(2);
}

void TDBPositiveFloatEdit::SetDecimalPlaces(int places)
{
    m_decimals = places;
    auto *validator = new QDoubleValidator(0.0, 1e12, places, this);
    validator->setNotation(QDoubleValidator::StandardNotation);
    setValidator(validator);
}

double TDBPositiveFloatEdit::Value() const
{
    bool ok = false;
    const double value = QLocale().toDouble(text(), &ok);
    // Empty, unparsable or non-positive text reads as 0.0.
    return ok && value > 0 ? value : 0.0;
}

void TDBPositiveFloatEdit::SetValue(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    setText(locale.toString(value, 'f', m_decimals));
}

void TDBPositiveFloatEdit::SetDataBinding(TDataSource *source, const QString &field)
{
    m_field = field;
    const auto changed = source->BindCustom(
        this, field, [this](const QVariant &v) { SetValue(v.toDouble()); },
        [this] { return QVariant(Value()); });
    connect(this, &QLineEdit::textChanged, this, changed);
}

void TDBPositiveFloatEdit::setBase(const QColor &colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, colour);
    setPalette(p);
}

void TDBPositiveFloatEdit::focusInEvent(QFocusEvent *event)
{
    if (FocusColor.isValid())
        setBase(FocusColor);
    QLineEdit::focusInEvent(event);
}

void TDBPositiveFloatEdit::focusOutEvent(QFocusEvent *event)
{
    setBase(m_createdColour);
    QLineEdit::focusOutEvent(event);
}
