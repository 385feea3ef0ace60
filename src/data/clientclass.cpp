/*
 * Points the lookup at CLIENT keyed by CL_PK, taking Key and Name from CL_PK and CL_NAME.
 */
#include "data/clientclass.h"

void TClient::LoadFields()
{
    TBusinessObject::LoadFields();
    LoadKeyAndName(QStringLiteral("CL_PK"), QStringLiteral("CL_NAME"));
}

QString TClient::GetKeyFieldName() const
{
    return QStringLiteral("CL_PK");
}

QString TClient::GetTableName() const
{
    return QStringLiteral("CLIENT");
}
