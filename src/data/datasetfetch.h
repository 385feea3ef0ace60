#pragma once

#include "data/datasetcolumn.h"

#include <QString>
#include <memory>
#include <thread>
#include <vector>

class TdmData;
class TResultCursor;

// The reading thread of a dataset opened in batches: it runs the statement,
// turns its rows into columns and hands them over in lots, which the dataset
// takes on its own thread.
class TDatasetFetch
{
public:
    // Rows handed over by the reading thread, and how it fared.
    struct Lot
    {
        std::vector<TDatasetColumn> rows;
        int count = 0;
        bool finished = false;
        QString error;
    };

    // Starts the thread on the prepared statement; readWithRow says by
    // column whether its blobs are read with the row.
    TDatasetFetch(std::unique_ptr<TResultCursor> cursor, std::vector<bool> readWithRow);
    TDatasetFetch(const TDatasetFetch &) = delete;
    TDatasetFetch &operator=(const TDatasetFetch &) = delete;
    ~TDatasetFetch();

    // Waits until the result is complete, or until at least firstRows rows
    // are in and the thread has spent budgetMs of processor time, or at most
    // two seconds (a slow disk), and takes what is in. Until then the thread
    // converts a lot only after the one before was looked at, so what is
    // left to come later does not depend on how the two threads happen to
    // run; from then on it reads freely.
    Lot TakeFirstRows(int firstRows, int budgetMs);
    // Takes the rows handed over since the last take.
    Lot Take();
    // Waits for the last row and takes the rest.
    Lot TakeAll();
    // Ends the thread, whose last row has been taken.
    void Join();
    // Stops the reading. A thread still in the engine's work (a sort) ends
    // in its own time: the data module, when there is one, waits for it
    // before the connection closes.
    void Stop(TdmData *data);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
