// Serialisable classes of this library register themselves through static
// objects; a static library drops object files nothing refers to, so the
// programs call QxRegisterArchiveClasses to pull them in.
#include "ArchiveClasses.h"

#include "CAutoExcludeObj.h"
#include "CBackupTreeItem.h"
#include "CDiscUnitInfo.h"
#include "CFileFiltersObj.h"
#include "CFileInfo.h"
#include "CFileSelectionItem.h"
#include "CObjectInfo.h"
#include "CObjectInfoArray.h"
#include "CProjectData.h"
#include "CProjectDataPurge.h"
#include "CProjectData_QXR4.h"
#include "CShellSelectionItem.h"
#include "CWildCardFolder.h"

void QxRegisterArchiveClasses()
{
    const CRuntimeClass* const classes[] = {
        RUNTIME_CLASS(CProjectData),
        RUNTIME_CLASS(CFileFiltersObj),
        RUNTIME_CLASS(CAutoExcludeObj),
        RUNTIME_CLASS(CDiscUnitInfo),
        RUNTIME_CLASS(CProjectDataPurge),
        RUNTIME_CLASS(CProjectData_QXR4),
        RUNTIME_CLASS(CWildCardFolder),
        RUNTIME_CLASS(CObjectInfo),
        RUNTIME_CLASS(CObjectInfoArray),
        RUNTIME_CLASS(CFileInfo),
        RUNTIME_CLASS(CBackupTreeItem),
        RUNTIME_CLASS(CShellSelectionItem),
        RUNTIME_CLASS(CFileSelectionItem),
    };
    (void)classes;
}
