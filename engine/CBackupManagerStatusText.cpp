#include "CBackupManager.h"

void CBackupManager::SendStatusText(CString text, int itemType)
{
    // No window that follows the collection can be registered yet.
    (void)text;
    (void)itemType;
}
