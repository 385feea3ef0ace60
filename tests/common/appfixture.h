#pragma once

#include "common/fakeclock.h"
#include "common/fakeprompter.h"
#include "core/durationformats.h"
#include "framework/timeractive.h"
#include "common/programfolder.h"
#include "data/data.h"
#include "data/sqlquery.h"
#include "settings/optionsclass.h"

#include <QtTest>

// The program-wide objects on a temporary program folder with a fresh
// database, as start-up leaves them; freed (and the globals cleared) at the
// end of the test.
struct AppFixture
{
    ProgramFolder folder;
    FakePrompter prompter;
    FakeClock clock;

    AppFixture()
    {
        folder.enter();
        ProgramOptions = new TProgramOptions(folder.path());
        ProgramOptions->Create();
        dmData = new TdmData(prompter, *ProgramOptions);
        dmData->DataModuleCreate();
        TimerActive = false;
        BuildDurationFormats();
    }

    ~AppFixture()
    {
        delete dmData;
        dmData = nullptr;
        delete ProgramOptions;
        ProgramOptions = nullptr;
        TimerActive = false;
    }

    void exec(const QString &sql, const QVariantMap &params = {})
    {
        ExecuteStatement(*dmData, sql, params);
    }

    // The first column of the first row.
    QVariant value(const QString &sql)
    {
        TSQLQuery query(*dmData);
        query.SetSQL(sql);
        query.Open();
        return query.Next() ? query.query().value(0) : QVariant();
    }
};
