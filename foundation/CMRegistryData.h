// The program's settings: one plain member per registry value under
// HKEY_CURRENT_USER\SOFTWARE\Brannock\QXRZada\Main. Numbers are REG_DWORD held
// as int, texts REG_SZ held as CString; the window placement is REG_BINARY and
// the mail password is kept protected for the current user (REG_BINARY).
// Any value that cannot be read resets every setting to its default, and the
// defaults are written back at once.
//
// One more value is read but never written, so the stored set stays as it is:
// "DeflateThreads" (REG_DWORD), how many threads deflate a backup's data.
// Absent or 0: one per processor, at most 8; 1: the adding thread alone (the
// single-thread archive, same bytes); n: at most n. The threads run at the
// run's priority (Priority).
#pragma once
#include <afx.h>

class CRegistry;

class CMRegistryData
{
public:
    CMRegistryData();
    virtual ~CMRegistryData();

    // Program folder and file, then every setting; always TRUE (both steps
    // fall back rather than fail).
    BOOL Initilize();
    BOOL LoadPathRegistry();
    BOOL LoadMainRegistry();

    void RegistryRead(CRegistry& reg);
    void RegistryWrite(CRegistry& reg);
    void RegistryWriteFromZero();

    // Default setters, one per Preferences page.
    void SetGeneralDefaults();
    void SetBackupDefaults();
    void SetAdvancedDefaults();
    void SetDiscDefaults();
    void SetRestoreDefaults();
    void SetEmailDefaults();
    void SetAutoExcludeDefaults();
    void SetCatalogDefaults();
    void SetSoundDefaults();
    void SetNoDefaults();

    void SaveRegistry();
    void CheckValidateRegistry();
    void UpdatePriority();

    void SaveWindowPlacement(const WINDOWPLACEMENT* pPlacement);
    BOOL LoadWindowPlacement(WINDOWPLACEMENT* pPlacement);

    void RegisterFilesExtension();
    BOOL IsFileRegistered(CString extensionKey, CString progId);

    CString GetMainKeyPath();

    // Settings, in the order they are stored.
    int PositionX1;               // "Position x1"
    CString m_strProgramFolder;   // "Module Path", no trailing backslash
    CString m_strProgramFile;     // "Module EXE Path"
    int TempType;
    CString TempUserPath;
    int Priority;                 // THREAD_PRIORITY_LOWEST .. THREAD_PRIORITY_ABOVE_NORMAL
    int RegExtension;
    int ShellSplitter;
    int ShowWelcomeScreen;
    int ShowUnAvaliablePro;
    int ShowOFMDlg;
    int QuitCheck;
    int VerifyType;
    int ShowExitConfirmDlg;
    int AssoExt;
    int SaveWndPos;
    int EnableAdvLogging;
    int EnableLogging;
    int ThreadPriority;           // 0..3, the user's choice behind Priority
    int ImportQXR4;
    CString Sound1;
    CString Sound2;
    CString Sound3;
    CString Sound4;
    CString Sound5;
    int ESound1;
    int ESound2;
    int ESound3;
    int ESound4;
    int ESound5;
    int EnableSound;
    int RestoreType;
    CString RestoreLocation;
    int NTFS;
    int AutoCloseOL;
    int AutoOpenOL;
    int AutoCloseOE;
    int AutoOpenOE;
    int VerifyBackupType;
    int OLCloseTime;
    int OECloseTime;
    int ShowHiddenFolders;
    CString DefBackupLocation;
    int ShowLog;
    int EnableOFM;
    int MyFoldersSelType;
    int IgnoreArchiveFlag;
    int BVeriTime;
    int IVeriTime;                // 0..60 seconds
    int SFXEnable;
    CString SFXSize;
    int R_Attrib;
    int RestoreShowLog;
    int RestoreFileType;
    int CDWXP_FinalizeDisc;
    int CDWXP_IncludeJoliet;
    int CDWXP_CacheImage;
    int CDWXP_UseBurnProof;
    int CDWXP_ImportSessions;
    int CDWXP_ImportSessionsR;
    int CDWXP_DisableAutoNotification;
    int AutoExclude;
    CString SMTPServer;
    int SMTPPort;
    CString SMTPFrom;
    CString SMTPTo;
    CString SMTPSubject;
    int SMTPEnable;
    int SMTPAttach;
    CString SmtpAuthName;         // the mail server's user name
    CString SmtpAuthPass;         // the password in clear; stored protected
    int SmtpAuthType;
    int EnableCataloging;
    int Cata_Index;
    int OLSaveSettings;
    int OLRestoreType;
    CString OLRestoreLocation;
    int WabSaveBackup;
    int RenameOutlookExpress;
    CString EudorasStorePath;
    CString OFMTempPath;

    int DeflateThreads;           // "DeflateThreads", optional; 0 when absent

    CString m_strAppPathKey;      // under HKEY_LOCAL_MACHINE
    CString m_strMainKey;         // under HKEY_CURRENT_USER
    CString m_strScheduleKey;     // under HKEY_CURRENT_USER; set by the scheduler

private:
    BOOL ReadProtectedPassword(CRegistry& reg);

    static BOOL s_bReading;       // a failed read rewrites the defaults once
};
