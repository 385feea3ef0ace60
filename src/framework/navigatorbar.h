#pragma once

#include <QWidget>

class QAbstractItemView;
class QLabel;
class QSpinBox;
class QToolButton;

// The record navigator under a list: first, prior, the row number box, the
// row count, next, last, new and delete.
class TNavigatorBar : public QWidget
{
    Q_OBJECT
public:
    explicit TNavigatorBar(QAbstractItemView *view, QWidget *parent = nullptr);

    void Refresh(); // shows the current row and the count again

    QToolButton *FirstButton() const { return m_first; }
    QToolButton *PriorButton() const { return m_prior; }
    QToolButton *NextButton() const { return m_next; }
    QToolButton *LastButton() const { return m_last; }
    QToolButton *NewButton() const { return m_new; }
    QToolButton *DeleteButton() const { return m_delete; }
    QSpinBox *RecordNumber() const { return m_number; }
    QLabel *RecordCount() const { return m_count; }

signals:
    void newClicked();
    void deleteClicked();

private:
    void moveTo(int row);
    int rows() const;

    QAbstractItemView *m_view;
    QToolButton *m_first, *m_prior, *m_next, *m_last, *m_new, *m_delete;
    QSpinBox *m_number;
    QLabel *m_count;
};
