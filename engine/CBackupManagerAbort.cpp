#include "CBackupManager.h"

#include "CGlobals.h"
#include "CTraceScope.h"

void CBackupManager::Abort()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Abort");
    m_Notifier.m_evStop.Set();
    // A worker that is not running left the event reset: this returns at once.
    m_Notifier.m_evRunning.WaitUntilReset(INFINITE);
}
