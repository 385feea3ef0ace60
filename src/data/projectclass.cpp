/*
 * Ties TProject to PROJECT: PR_PK is its key, and PR_NAME is loaded after the base fields.
 */
#include "data/projectclass.h"

void TProject::LoadFields()
{
    TBusinessObject::LoadFields();
    LoadKeyAndName(QStringLiteral("PR_PK"), QStringLiteral("PR_NAME"));
}

QString TProject::GetKeyFieldName() const
{
    return QStringLiteral("PR_PK");
}

QString TProject::GetTableName() const
{
    return QStringLiteral("PROJECT");
}
