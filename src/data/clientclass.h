#pragma once

#include "data/businessobjectclass.h"

// Looks up a row of CLIENT by CL_PK; Name is CL_NAME.
class TClient : public TBusinessObject
{
public:
    using TBusinessObject::TBusinessObject;

protected:
    void LoadFields() override;
    QString GetKeyFieldName() const override;
    QString GetTableName() const override;
};
