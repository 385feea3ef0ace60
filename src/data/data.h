#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

class Prompter;
class TProgramOptions;
class TClientDataset;

// The key of the client that holds timer records not yet assigned to a project.
inline const QString TempClientKey = QStringLiteral("{3E709036-D176-4557-BCA3-985BB55CE435}");
inline const QString TempProjectKey = QStringLiteral("{46C286EB-92C7-40B3-9012-C05AE5E5A2B0}");

// The shared data module: the one database connection, the shared datasets
// and the operations several screens call.
class TdmData : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *ConnectionName = "SQLConnection";
    static constexpr const char *UserName = "SYSDBA";
    static constexpr const char *Password = "quillborn";

    TdmData(Prompter &prompter, const TProgramOptions &options, QObject *parent = nullptr);
    ~TdmData() override;

    // Opens the database and makes sure the temporary rows exist. Throws the
    // database layer's error; the module stays usable and later operations
    // try to open the connection again.
    void DataModuleCreate();

    // The connection, opened again when it was closed.
    QSqlDatabase Connection();
    QString DatabasePath() const;

    void CloseData();
    void CheckUnclassifiedRecords();
    void EnsureTempRecord(const QString &scriptFile);
    void RefreshCategories();

    TClientDataset *CategoriesDataset() const { return m_categoriesDataset; }

    // Closes the connection; the next access opens it again.
    void CloseConnection();

    Prompter &prompter() const { return m_prompter; }

private:
    int count(const QString &sql);

    Prompter &m_prompter;
    const TProgramOptions &m_options;
    TClientDataset *m_categoriesDataset;
};
