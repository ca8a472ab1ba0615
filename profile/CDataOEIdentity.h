// One Outlook Express identity of this computer, as the identity handler
// lists it: its name, its id (a GUID in braces) and whether it is already
// the restore target of a backed-up identity.
#pragma once
#include <afx.h>

class CDataOEIdentity
{
public:
    CDataOEIdentity(const CString& name, const CString& id);

    CString m_strName;
    CString m_strId;
    BOOL m_bTaken;                 // the restore target of another identity
    CDataOEIdentity* m_pTarget;    // where this (backed-up) identity restores to

    // Makes pIdentity this identity's target; the previous target is free again.
    void SetTargetIdentity(CDataOEIdentity* pIdentity);
};

// Closes a running Outlook Express before its data is read or written (asking
// first unless AutoCloseOE is set or the run is unattended); FALSE when it
// still runs. Left alone while the Open File Manager copies open files.
BOOL CloseOutlookExpress(BOOL bUnattended);
