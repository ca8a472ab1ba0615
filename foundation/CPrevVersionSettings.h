// The settings of the previous major version, read from its own key and
// copied into the current settings where they have a counterpart. All or
// nothing: one missing or mistyped value and nothing is taken over.
#pragma once
#include <afx.h>

class CRegistry;

class CPrevVersionSettings
{
public:
    CPrevVersionSettings();
    virtual ~CPrevVersionSettings();

    // FALSE when the previous version's key does not open.
    BOOL Load();
    void ReadValues(CRegistry& reg);
    // FALSE, and nothing changes, unless every value was read.
    BOOL ApplyToSettings();

    // Taken over into the current settings.
    int ResLocationType;
    CString TempLevel;
    int ResFileType;
    CString EudoraStorePath;
    int VerifyT;
    int P_ShowBackupLog;
    int ShowHiddenFolders;
    int CDWXP_FinalizeDisc;
    int CDWXP_IncludeJoliet;
    int CDWXP_CacheImage;
    int CDWXP_UseBurnProof;
    int CDWXP_ImportSessions;
    int CDWXP_ImportSessionsR;
    int TempType;
    CString SMTPServer;
    CString SMTPFrom;
    CString SMTPTo;
    CString SMTPSubject;
    int SMTPPort;
    int SMTPEnable;
    int SMTPAttach;
    int ESound1;
    int ESound2;
    int ESound3;
    int ESound4;
    int ESound5;
    int EnableSound;
    CString SmtpAuthName;
    CString SmtpAuthPass;         // kept in clear by the previous version
    int SmtpAuthType;

    // Read only so that a complete set is recognised.
    int PositionX1;
    int PositionY1;
    int PositionX2;
    int PositionY2;
    int Priority;
    int ComLevel;
    int SmaLevel;
    CString ResLocation;          // taken over only when the folder still exists
    int R_O2_Rename;
    int R_Wab_Save;
    int BComplete;
    int Quitb;
    int WData;
    int Reg_Ext;
    int ShowCDRW;
    int ExShortCuts;
    int P_OERENAME;
    int P_ShowLog_R;
    int ShowO2000Note;
    DWORD LastUpdateTime;
    int Upgrade;
    int Layout;
    int CDWXP_CheckTempSize;
    int BOEWithoutClose;
    int BOLWithoutClose;
    CString TempAuto;
    CString PSTLocationR;
    int NoCDCheck;
    int EnableCacheLog;
    int HidePrograms;
    CString Sound1;
    CString Sound2;
    CString Sound3;
    CString Sound4;
    CString Sound5;
    int EraseCD;
    int ShowTip1;
    int AutoExclude;

    CString m_strKeyPath;         // under HKEY_CURRENT_USER
    BOOL m_bLoaded;
};
