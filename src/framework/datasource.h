#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TRecordBuffer;
class TdmData;

// Ties controls to the columns of a record buffer: a control shows its
// column whenever the row is loaded or a value is written by code; a control
// the user changed is marked modified and writes its value into the column
// when the row is posted. A control never changed writes nothing.
class TDataSource : public QObject
{
    Q_OBJECT
public:
    explicit TDataSource(TRecordBuffer &buffer, QObject *parent = nullptr);

    TRecordBuffer &buffer() const { return m_buffer; }

    void Bind(QLineEdit *edit, const QString &field);
    void Bind(QPlainTextEdit *edit, const QString &field);
    // A check box stores one of two texts ("Y"/"N").
    void Bind(QCheckBox *box, const QString &field, const QString &checked,
              const QString &unchecked);
    // Any control: show puts a column value into it, read takes its value;
    // the control calls the returned function whenever the user changes it.
    std::function<void()> BindCustom(QWidget *control, const QString &field,
                                     std::function<void(const QVariant &)> show,
                                     std::function<QVariant()> read);

    // Every bound line edit takes no more characters than its column holds.
    void LimitTextLengths(TdmData &data, const QString &table);

    // Each bound control with its column.
    QList<QPair<QWidget *, QString>> Bindings() const;

    bool AnyModified() const;
    void PostLinks();  // modified controls write their values into the row

private:
    struct Link
    {
        QWidget *control;
        QString field;
        std::function<void(const QVariant &)> show;
        std::function<QVariant()> read;
        bool modified = false;
    };

    void showAll();
    void showField(const QString &field);
    void showLink(Link &link);

    TRecordBuffer &m_buffer;
    std::vector<std::unique_ptr<Link>> m_links;
};
