// Serialisable classes of this library register themselves through static
// objects; a static library drops object files nothing refers to, so the
// programs call QxRegisterArchiveClasses to pull them in.
#include "ArchiveClasses.h"

#include "CAutoExcludeObj.h"
#include "CDiscUnitInfo.h"
#include "CFileFiltersObj.h"
#include "CProjectData.h"

void QxRegisterArchiveClasses()
{
    const CRuntimeClass* const classes[] = {
        RUNTIME_CLASS(CProjectData),
        RUNTIME_CLASS(CFileFiltersObj),
        RUNTIME_CLASS(CAutoExcludeObj),
        RUNTIME_CLASS(CDiscUnitInfo),
    };
    (void)classes;
}
