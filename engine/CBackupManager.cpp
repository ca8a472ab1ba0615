#include "CBackupManager.h"

CBackupManager::CBackupManager()
{
}

CBackupManager::~CBackupManager()
{
}
