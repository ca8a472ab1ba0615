#pragma once
#include <afx.h>

// The backup engine. Members are added as the subsystems that use them land.
class CBackupManager
{
public:
    CBackupManager();
    virtual ~CBackupManager();
};

extern CBackupManager theBackupManager;
