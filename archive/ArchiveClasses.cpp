// Serialisable classes of this library register themselves through static
// objects; a static library drops object files nothing refers to, so the
// programs call QxRegisterArchiveClasses to pull them in.
#include "ArchiveClasses.h"

#include "CAutoExcludeObj.h"
#include "CDiscUnitInfo.h"
#include "CFileFiltersObj.h"
#include "CProjectData.h"
#include "CProjectData_QXR4.h"
#include "CWildCardFolder.h"

void QxRegisterArchiveClasses()
{
    const CRuntimeClass* const classes[] = {
        RUNTIME_CLASS(CProjectData),
        RUNTIME_CLASS(CFileFiltersObj),
        RUNTIME_CLASS(CAutoExcludeObj),
        RUNTIME_CLASS(CDiscUnitInfo),
        RUNTIME_CLASS(CProjectData_QXR4),
        RUNTIME_CLASS(CWildCardFolder),
    };
    (void)classes;
}
