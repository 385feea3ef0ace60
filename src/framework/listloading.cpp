/*
 * Tracks one list load at a time. The Begin calls set the kind; TakeRow and Finish hand out the
 * wished row at most once; Finish returns the kind and resets it to Nothing.
 */
#include "framework/listloading.h"

#include <utility>

void TListLoading::Clear()
{
    m_kind = Kind::Nothing;
    m_row = -1;
    m_status = QString();
}

void TListLoading::BeginQuery()
{
    m_kind = Kind::ListQuery;
}

void TListLoading::BeginReopen(int row, bool queryLoading)
{
    m_kind = queryLoading ? Kind::ListQuery : Kind::Reopen;
    m_row = row;
}

int TListLoading::TakeRow(int rowCount)
{
    if (m_row < 0 || m_row >= rowCount)
        return -1;
    return std::exchange(m_row, -1);
}

TListLoading::Kind TListLoading::Finish(int rowCount, int &row)
{
    // Example: a wished row 7 with 5 rows in gives row 4; no rows gives -1.
    row = m_row >= 0 && rowCount > 0 ? std::min(m_row, rowCount - 1) : -1;
    m_row = -1;
    return std::exchange(m_kind, Kind::Nothing);
}

void TListLoading::KeepStatus(const QString &text)
{
    if (m_kind == Kind::ListQuery)
        m_status = text;
}

QString TListLoading::TakeStatus()
{
    return std::exchange(m_status, QString());
}
