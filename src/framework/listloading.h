#pragma once

#include <QString>

// The loading state of a list whose rows come in batches: what the rows still
// to come belong to (the list's query, or a reading again after an add or
// edit), the row to make current again once it is in, and a status text to
// show again when the query ends. The list asks it at each turn, so no other
// code keeps a part of it.
//
// The row to make current again is only a wish: anything the user does (a
// click, a key, a command) ends it, so a row arriving later never takes the
// place of the user's choice.
class TListLoading
{
public:
    enum class Kind { Nothing, ListQuery, Reopen };

    // Nothing is loading: no row to place, no status to keep.
    void Clear();
    // The list's query is loading its rows.
    void BeginQuery();
    // The list is read again after an add or edit and row is to be current
    // again; a query still loading before ends as that query would.
    void BeginReopen(int row, bool queryLoading);

    Kind Loading() const { return m_kind; }
    bool QueryLoading() const { return m_kind == Kind::ListQuery; }

    // The user acted: the row is no longer to be made current again.
    void UserActed() { m_row = -1; }
    // The row to make current now that rowCount rows are in, once; -1 when
    // there is none or it is still to come.
    int TakeRow(int rowCount);
    // Every row is in: what was loading, and the row to make current (the
    // last one when the list got shorter than the wished row), or -1.
    Kind Finish(int rowCount, int &row);

    // A status text shown while the query loads, to show again at its end.
    void KeepStatus(const QString &text);
    // The kept status text, once; null when there is none.
    QString TakeStatus();

private:
    Kind m_kind = Kind::Nothing;
    int m_row = -1;
    QString m_status;
};
