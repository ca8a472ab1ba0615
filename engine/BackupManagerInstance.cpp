#include "CBackupManager.h"

CBackupManager theBackupManager;
