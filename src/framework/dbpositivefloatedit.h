#pragma once

#include <QColor>
#include <QLineEdit>

class TDataSource;

// An edit for non-negative numbers (rates, percentages) bound to a column,
// painted in a highlight colour while it has the focus.
class TDBPositiveFloatEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDBPositiveFloatEdit(QWidget *parent = nullptr);

    int DecimalPlaces() const { return m_decimals; }
    void SetDecimalPlaces(int places);
    double Value() const;
    void SetValue(double value);

    // An invalid colour switches the highlight off.
    QColor FocusColor;

    // Binds the edit to a column of the data source's row.
    void SetDataBinding(TDataSource *source, const QString &field);
    QString DataField() const { return m_field; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setBase(const QColor &colour);

    int m_decimals = 2;
    QColor m_createdColour;
    QString m_field;
};
