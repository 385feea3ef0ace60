#pragma once

#include "data/businessobjectclass.h"

// Looks up a row of PROJECT by PR_PK; Name is PR_NAME.
class TProject : public TBusinessObject
{
public:
    using TBusinessObject::TBusinessObject;

protected:
    void LoadFields() override;
    QString GetKeyFieldName() const override;
    QString GetTableName() const override;
};
