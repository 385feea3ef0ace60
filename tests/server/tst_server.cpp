#include "common/appfixture.h"
#include "common/firebirdserver.h"
#include "createdatabase.h"
#include "data/clientdataset.h"

#include <QtTest>

// The program on a database that a Firebird server holds, as several
// machines share one.
class TestServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FirebirdServer> server;

private slots:
    void init()
    {
        server = std::make_unique<FirebirdServer>();
        if (!server->skipReason().isEmpty())
            QSKIP(qPrintable(server->skipReason()));
        QString error;
        QVERIFY2(CreateDatabase::create(server->location() + "zorvantdb.fdb", &error), qPrintable(error));
    }

    void cleanup() { server.reset(); }

    void theProgramWorksOnTheServersDatabase()
    {
        ProgramFolder folder;
        folder.enter();
        FakePrompter prompter;
        TProgramOptions options(folder.path());
        options.DataLocation = server->location();
        TdmData data(prompter, options);
        data.DataModuleCreate();
        ExecuteStatement(data, "INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES ('{K}', 'Remote')");
        data.RefreshCategories();
        QCOMPARE(data.CategoriesDataset()->RecordCount(), 1);
        QVERIFY(QFile::exists(server->dataFolder() + "zorvantdb.fdb"));
    }
};

QTEST_MAIN(TestServer)
#include "tst_server.moc"
