#pragma once

#include "clsTemplate.h"

#include <QSharedPointer>

class clsCatalog;

// Stores a message draft's row: added while the draft is new, updated under
// the same id afterwards. A draft stays new until an add has succeeded, so a
// save after a failed add tries the add again.
class DraftRecord
{
public:
    DraftRecord() = default;
    DraftRecord(QSharedPointer<clsCatalog> catalog, clsTemplatePtr draft, bool isNew);

    const clsTemplatePtr &Template() const { return m_draft; }
    bool IsNew() const { return m_isNew; }

    // Writes the three texts into the record and stores it. True when the
    // catalog took it; a new draft then has its id.
    bool Store(const QString &name, const QString &subject, const QString &fileLocation);

private:
    QSharedPointer<clsCatalog> m_catalog;
    clsTemplatePtr m_draft;
    bool m_isNew = true;
};
