/*
 * Loads, checks, defaults and stores the program's settings. The table kSettings ties each
 * registry value name to a member, and the constructor, RegistryRead and RegistryWrite all walk
 * it. Initilize finds the program folder first, because the default sound paths and the stored
 * module paths are built from it, and then loads the settings. If a value cannot be read, the
 * default setters fill the members, RegistryWrite stores them and RegistryRead runs once more. The
 * file type registration and the window placement stand apart from the table.
 */
#include "CMRegistryData.h"

#include "CGlobals.h"
#include "CLogger.h"
#include "CTraceScope.h"

#include "CProtectedData.h"
#include "CRegistry.h"

#include <shlobj.h>
#include <shlwapi.h>

namespace {

const char kAppPathKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\QXRST.exe";
const char kMainKey[] = "SOFTWARE\\Brannock\\QXRZada\\Main";
// SaveWindowPlacement and LoadWindowPlacement share this name. It is the name in users'
// registries, so another spelling would no longer find what they have saved.
const char kPlacementValue[] = "Postion";
const char kPasswordValue[] = "SmtpAuthPass";
// Kept out of kSettings on purpose: a value in that table resets every setting when it is absent.
const char kDeflateThreadsValue[] = "DeflateThreads";
const char kExtension[] = ".qxr";
const char kProgId[] = "QXRFile";

// SaveWindowPlacement stores the structure as raw bytes, so its size is part of the stored form.
static_assert(sizeof(WINDOWPLACEMENT) == 44, "the stored placement is 44 bytes");

// The kind selects the read and write path; kSecret is text in memory but passes through
// CProtectedData on its way to and from the registry.
enum ValueKind { kNumber, kText, kSecret };

// One row of the table. Exactly one of the two member pointers is set: number for kNumber, text
// for kText and kSecret.
struct SettingValue
{
    const char* name;
    ValueKind kind;
    int CMRegistryData::*number;
    CString CMRegistryData::*text;
};

// The member's own name becomes the registry value name, so renaming a member also renames its
// stored value; existing users would then lack that value and get all defaults. Write such a row
// out in full to keep the old name, as "Position x1" does.
#define QX_NUMBER(member) {#member, kNumber, &CMRegistryData::member, nullptr}
#define QX_TEXT(member) {#member, kText, nullptr, &CMRegistryData::member}

// Every value read and written, in the stored order.
const SettingValue kSettings[] = {
    {"Position x1", kNumber, &CMRegistryData::PositionX1, nullptr},
    QX_NUMBER(TempType),
    QX_TEXT(TempUserPath),
    QX_NUMBER(Priority),
    QX_NUMBER(RegExtension),
    QX_NUMBER(ShellSplitter),
    QX_NUMBER(ShowWelcomeScreen),
    QX_NUMBER(ShowUnAvaliablePro),
    QX_NUMBER(ShowOFMDlg),
    QX_NUMBER(QuitCheck),
    QX_NUMBER(VerifyType),
    QX_NUMBER(ShowExitConfirmDlg),
    QX_NUMBER(AssoExt),
    QX_NUMBER(SaveWndPos),
    QX_NUMBER(EnableAdvLogging),
    QX_NUMBER(EnableLogging),
    QX_NUMBER(ThreadPriority),
    QX_NUMBER(ImportQXR4),
    QX_TEXT(Sound1),
    QX_TEXT(Sound2),
    QX_TEXT(Sound3),
    QX_TEXT(Sound4),
    QX_TEXT(Sound5),
    QX_NUMBER(ESound1),
    QX_NUMBER(ESound2),
    QX_NUMBER(ESound3),
    QX_NUMBER(ESound4),
    QX_NUMBER(ESound5),
    QX_NUMBER(EnableSound),
    QX_NUMBER(RestoreType),
    QX_TEXT(RestoreLocation),
    QX_NUMBER(NTFS),
    QX_NUMBER(AutoCloseOL),
    QX_NUMBER(AutoOpenOL),
    QX_NUMBER(AutoCloseOE),
    QX_NUMBER(AutoOpenOE),
    QX_NUMBER(VerifyBackupType),
    QX_NUMBER(OLCloseTime),
    QX_NUMBER(OECloseTime),
    QX_NUMBER(ShowHiddenFolders),
    QX_TEXT(DefBackupLocation),
    QX_NUMBER(ShowLog),
    QX_NUMBER(EnableOFM),
    QX_NUMBER(MyFoldersSelType),
    QX_NUMBER(IgnoreArchiveFlag),
    QX_NUMBER(BVeriTime),
    QX_NUMBER(IVeriTime),
    QX_NUMBER(SFXEnable),
    QX_TEXT(SFXSize),
    QX_NUMBER(R_Attrib),
    QX_NUMBER(RestoreShowLog),
    QX_NUMBER(RestoreFileType),
    QX_NUMBER(CDWXP_FinalizeDisc),
    QX_NUMBER(CDWXP_IncludeJoliet),
    QX_NUMBER(CDWXP_CacheImage),
    QX_NUMBER(CDWXP_UseBurnProof),
    QX_NUMBER(CDWXP_ImportSessions),
    QX_NUMBER(CDWXP_ImportSessionsR),
    QX_NUMBER(CDWXP_DisableAutoNotification),
    QX_NUMBER(AutoExclude),
    QX_TEXT(SMTPServer),
    QX_NUMBER(SMTPPort),
    QX_TEXT(SMTPFrom),
    QX_TEXT(SMTPTo),
    QX_TEXT(SMTPSubject),
    QX_NUMBER(SMTPEnable),
    QX_NUMBER(SMTPAttach),
    QX_TEXT(SmtpAuthName),
    {kPasswordValue, kSecret, nullptr, &CMRegistryData::SmtpAuthPass},
    QX_NUMBER(SmtpAuthType),
    QX_NUMBER(EnableCataloging),
    QX_NUMBER(Cata_Index),
    QX_NUMBER(OLSaveSettings),
    QX_NUMBER(OLRestoreType),
    QX_TEXT(OLRestoreLocation),
    QX_NUMBER(WabSaveBackup),
    QX_NUMBER(RenameOutlookExpress),
    QX_TEXT(EudorasStorePath),
    QX_TEXT(OFMTempPath),
};

#undef QX_NUMBER
#undef QX_TEXT

}  // namespace

// Shared by all objects of the class, and TRUE only while RegistryRead repairs the stored set.
BOOL CMRegistryData::s_bReading = FALSE;

// Numbers are zeroed through the table and the texts start empty by themselves. An int member
// without a row in kSettings has to be initialised here, as DeflateThreads is.
CMRegistryData::CMRegistryData()
    : DeflateThreads(0), m_strAppPathKey(kAppPathKey), m_strMainKey(kMainKey)
{
    for (const SettingValue& v : kSettings)
        if (v.kind == kNumber)
            this->*v.number = 0;
}

CMRegistryData::~CMRegistryData()
{
}

BOOL CMRegistryData::Initilize()
{
    if (!LoadPathRegistry() || !LoadMainRegistry())
        return FALSE;
    // Runs after the load because it corrects loaded values; UpdatePriority then replaces the
    // stored Priority with the one that ThreadPriority selects.
    CheckValidateRegistry();
    UpdatePriority();
    return TRUE;
}

BOOL CMRegistryData::LoadPathRegistry()
{
    CTraceScope scope(theGlobals.m_pLogger, "CMRegistryData::LoadPathRegistry");
    CRegistry reg(HKEY_LOCAL_MACHINE);
    bool found = false;
    if (!reg.VerifyKey(HKEY_LOCAL_MACHINE, m_strAppPathKey, KEY_READ))
    {
        scope.Log(CLogger::LOG_WARNING, "Failed to verify registry path");
    }
    else
    {
        // Both values are read into locals, so the members change only when both reads succeed and
        // never hold a folder and a file from different sources.
        CString folder, file;
        if (reg.Open(HKEY_LOCAL_MACHINE, m_strAppPathKey, KEY_READ))
        {
            // The empty name is the key's default value, which holds the program file.
            found = reg.Read("Path", folder) && reg.Read("", file);
            reg.Close();
        }
        if (found)
        {
            m_strProgramFolder = folder;
            m_strProgramFile = file;
        }
        else
        {
            scope.Log(CLogger::LOG_WARNING, "Failed to read registry path");
        }
    }
    if (!found)
    {
        // Not installed (or a copied program folder): use the running module.
        char path[MAX_PATH] = "";
        ::GetModuleFileNameA(AfxGetInstanceHandle(), path, MAX_PATH);
        // Taken before PathRemoveFileSpecA shortens the same buffer: D:\Tools\app.exe is kept as
        // the file, then D:\Tools becomes the folder.
        m_strProgramFile = path;
        ::PathRemoveFileSpecA(path);
        m_strProgramFolder = path;
        // A program in a drive's root keeps the folder free of a final backslash.
        m_strProgramFolder.TrimRight('\\');
    }
    scope << "Exe Filename Path : " << m_strProgramFile;
    scope << "Exe Path : " << m_strProgramFolder;
    return TRUE;
}

BOOL CMRegistryData::LoadMainRegistry()
{
    CRegistry reg(HKEY_CURRENT_USER);
    // Write access is needed even for loading, since RegistryRead may store defaults or a newly
    // protected password through the same key.
    if (reg.Open(HKEY_CURRENT_USER, m_strMainKey, KEY_ALL_ACCESS))
    {
        RegistryRead(reg);
        // Set by hand only: its absence is no damage to repair.
        int threads = 0;
        // A missing, zero or negative value gives 0: -2 becomes 0, while 4 stays 4.
        DeflateThreads = reg.Read(kDeflateThreadsValue, threads) && threads > 0 ? threads : 0;
        reg.Close();
        return TRUE;
    }
    // First run for this user: the defaults, written at once.
    reg.CreateKey(HKEY_CURRENT_USER, m_strMainKey);
    reg.Open(HKEY_CURRENT_USER, m_strMainKey, KEY_ALL_ACCESS);
    // Only fills the members; the next call puts them into the new key. DeflateThreads keeps the 0
    // from the constructor.
    RegistryWriteFromZero();
    RegistryWrite(reg);
    reg.Close();
    return TRUE;
}

// The value's registry type tells how the password is held: REG_BINARY is a protected blob, and
// the two string types are clear text. FALSE makes RegistryRead treat the value like any other
// unreadable setting.
BOOL CMRegistryData::ReadProtectedPassword(CRegistry& reg)
{
    CByteArray blob;
    if (!reg.Read(kPasswordValue, blob))
        return FALSE;
    // Asked before the second Read of the same value further down.
    DWORD type = reg.GetLastType();
    if (type == REG_BINARY)
        return CProtectedData::Unprotect(blob.GetData(), static_cast<DWORD>(blob.GetSize()),
                                         SmtpAuthPass);
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return FALSE;
    // Left in clear by an older version: take it, and protect it right away.
    if (!reg.Read(kPasswordValue, SmtpAuthPass))
        return FALSE;
    CByteArray protectedBlob;
    // The result is TRUE whether or not the rewrite succeeds, because SmtpAuthPass already holds
    // the password. On success the next load takes the REG_BINARY branch.
    if (CProtectedData::Protect(SmtpAuthPass, protectedBlob))
        reg.Write(kPasswordValue, protectedBlob.GetData(), static_cast<DWORD>(protectedBlob.GetSize()));
    return TRUE;
}

// Reads the whole table even after a failure, then decides once. If SMTPPort is missing, for
// example, the defaults are set and stored and the second pass reads back 25. Settings that were
// read correctly in the first pass are replaced as well.
void CMRegistryData::RegistryRead(CRegistry& reg)
{
    bool failed = false;
    for (const SettingValue& v : kSettings)
    {
        BOOL ok = FALSE;
        switch (v.kind)
        {
        case kNumber: ok = reg.Read(v.name, this->*v.number); break;
        case kText: ok = reg.Read(v.name, this->*v.text); break;
        case kSecret: ok = ReadProtectedPassword(reg); break;
        }
        if (!ok)
            failed = true;
    }
    // The flag stops the recursion: a failure in the nested call finds it TRUE and does not start
    // another repair.
    if (failed && !s_bReading)
    {
        s_bReading = TRUE;
        RegistryWriteFromZero();
        RegistryWrite(reg);
        RegistryRead(reg);
    }
    // Cleared on the way out of both the nested and the outer call, so a later load can repair
    // again.
    s_bReading = FALSE;
}

// Needs a key opened for writing. The members stay as they are, including those stored as blank.
void CMRegistryData::RegistryWrite(CRegistry& reg)
{
    // These two values are not in the table, so RegistryRead does not read them back;
    // LoadPathRegistry works out the members afresh.
    reg.Write("Module Path", m_strProgramFolder);
    reg.Write("Module EXE Path", m_strProgramFile);
    for (const SettingValue& v : kSettings)
    {
        // Without "remember", the Outlook restore choice is not kept.
        bool forget = OLSaveSettings == 0;
        // The value is stored as 0 rather than left out, because a missing value would reset all
        // settings at the next load. The member itself keeps the choice for the rest of the run.
        if (v.number == &CMRegistryData::OLRestoreType && forget)
        {
            reg.Write(v.name, 0);
            continue;
        }
        // Rows for numbers have a null text pointer and cannot match here.
        if (v.text == &CMRegistryData::OLRestoreLocation && forget)
        {
            reg.Write(v.name, "");
            continue;
        }
        switch (v.kind)
        {
        case kNumber: reg.Write(v.name, this->*v.number); break;
        case kText: reg.Write(v.name, this->*v.text); break;
        case kSecret:
        {
            CByteArray blob;
            // If protection fails, nothing is written and the value already in the registry stays.
            if (CProtectedData::Protect(this->*v.text, blob))
                reg.Write(v.name, blob.GetData(), static_cast<DWORD>(blob.GetSize()));
            break;
        }
        }
    }
}

// Changes members only; the caller stores them with RegistryWrite. m_strProgramFolder must be set
// beforehand, because SetSoundDefaults builds paths from it. DeflateThreads and the saved window
// placement are left alone.
void CMRegistryData::RegistryWriteFromZero()
{
    PositionX1 = 60;
    RegExtension = 1;
    ShellSplitter = 100;
    ShowWelcomeScreen = 1;
    ShowUnAvaliablePro = 1;
    ShowOFMDlg = 1;
    QuitCheck = 1;
    VerifyType = 1;
    RestoreType = 0;
    RestoreLocation.Empty();
    OLSaveSettings = 0;
    OLRestoreType = 0;
    OLRestoreLocation.Empty();
    WabSaveBackup = 1;
    RenameOutlookExpress = 1;
    EudorasStorePath.Empty();
    OFMTempPath.Empty();

    SetGeneralDefaults();
    SetBackupDefaults();
    SetAdvancedDefaults();
    SetDiscDefaults();
    SetCatalogDefaults();
    SetEmailDefaults();
    SetSoundDefaults();
    SetRestoreDefaults();
    SetAutoExcludeDefaults();
    SetNoDefaults();
}

void CMRegistryData::SetGeneralDefaults()
{
    // One more than MAX_PATH, the longest result GetTempPathA can give.
    char temp[MAX_PATH + 1] = "";
    ::GetTempPathA(MAX_PATH + 1, temp);
    TempUserPath = temp;
    if (TempUserPath.IsEmpty() || TempUserPath[TempUserPath.GetLength() - 1] != '\\')
        TempUserPath += '\\';
    TempUserPath += "KBackupTempDir";
    TempType = 0;
    // Agrees with ThreadPriority = 1 below, which UpdatePriority maps to the same value. Change
    // the two together.
    Priority = THREAD_PRIORITY_BELOW_NORMAL;
    ShowExitConfirmDlg = 1;
    AssoExt = 1;
    SaveWndPos = 1;
    EnableAdvLogging = 0;
    EnableLogging = 1;
    ThreadPriority = 1;
    ImportQXR4 = 0;
    UpdatePriority();
}

void CMRegistryData::SetBackupDefaults()
{
    AutoCloseOL = 0;
    AutoOpenOL = 0;
    AutoCloseOE = 0;
    AutoOpenOE = 0;
    VerifyBackupType = 1;
    OLCloseTime = 3;
    OECloseTime = 3;
    DefBackupLocation.Empty();
    ShowLog = 0;
}

void CMRegistryData::SetAdvancedDefaults()
{
    NTFS = 0;
    ShowHiddenFolders = 1;
    EnableOFM = 1;
    MyFoldersSelType = 1;
    IgnoreArchiveFlag = 0;
    BVeriTime = 1;
    // CheckValidateRegistry falls back to the same 10 for a negative value.
    IVeriTime = 10;
    SFXEnable = 1;
    SFXSize = "400 mb";
}

void CMRegistryData::SetDiscDefaults()
{
    CDWXP_FinalizeDisc = 0;
    CDWXP_IncludeJoliet = 1;
    CDWXP_CacheImage = 1;
    CDWXP_UseBurnProof = 1;
    CDWXP_ImportSessions = 1;
    CDWXP_ImportSessionsR = 1;
    CDWXP_DisableAutoNotification = 0;
}

void CMRegistryData::SetRestoreDefaults()
{
    R_Attrib = 1;
    RestoreShowLog = 0;
    RestoreFileType = 1;
}

void CMRegistryData::SetEmailDefaults()
{
    SMTPServer.Empty();
    // The standard SMTP port.
    SMTPPort = 25;
    SMTPFrom.Empty();
    SMTPTo.Empty();
    SMTPSubject.Empty();
    SMTPEnable = 0;
    SMTPAttach = 1;
    SmtpAuthName.Empty();
    SmtpAuthPass.Empty();
    SmtpAuthType = 0;
}

void CMRegistryData::SetAutoExcludeDefaults()
{
    AutoExclude = 1;
}

void CMRegistryData::SetCatalogDefaults()
{
    EnableCataloging = 1;
    Cata_Index = 0;
}

void CMRegistryData::SetSoundDefaults()
{
    // Relies on the folder having no final backslash: D:\Prog gives D:\Prog\Sounds\confirm.wav.
    // The paths are stored in full, so they do not follow a later move of the program.
    CString sounds = m_strProgramFolder + "\\Sounds\\";
    Sound1 = sounds + "confirm.wav";
    Sound2 = sounds + "changedisk.wav";
    Sound3 = sounds + "finishbackup.wav";
    Sound4 = sounds + "finishtest.wav";
    Sound5 = sounds + "Error.WAV";
    ESound1 = 1;
    ESound2 = 1;
    ESound3 = 1;
    ESound4 = 0;
    ESound5 = 1;
    EnableSound = 1;
}

void CMRegistryData::SetNoDefaults()
{
}

// Stores the current members. The key is not created here: if it cannot be opened, the call
// returns without saving and without telling the caller.
void CMRegistryData::SaveRegistry()
{
    CRegistry reg(HKEY_CURRENT_USER);
    if (!reg.Open(HKEY_CURRENT_USER, m_strMainKey, KEY_ALL_ACCESS))
        return;
    RegistryWrite(reg);
    reg.Close();
}

void CMRegistryData::CheckValidateRegistry()
{
    // Keeps at least 40 pixels between the window's left edge and the right edge of the primary
    // screen. On a 1920 pixel screen 1880 is accepted, while 1881 or -1 becomes 50 and is saved at
    // once.
    if (PositionX1 > ::GetSystemMetrics(SM_CXSCREEN) - 40 || PositionX1 < 0)
    {
        PositionX1 = 50;
        SaveRegistry();
    }
    // A negative value becomes 10 and anything above 60 becomes 60, so 75 gives 60. This is
    // corrected in memory and reaches the registry with the next save.
    if (IVeriTime < 0)
        IVeriTime = 10;
    else if (IVeriTime > 60)
        IVeriTime = 60;
}

// Call this after every change of ThreadPriority. The choice is an index: 0 gives the lowest
// priority, 2 the normal one. A choice outside 0 to 3 leaves Priority as it was.
void CMRegistryData::UpdatePriority()
{
    static const int kPriorities[] = {THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL,
                                      THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL};
    if (ThreadPriority >= 0 && ThreadPriority < 4)
        Priority = kPriorities[ThreadPriority];
}

void CMRegistryData::SaveWindowPlacement(const WINDOWPLACEMENT* pPlacement)
{
    CRegistry reg(HKEY_CURRENT_USER);
    if (!reg.Open(HKEY_CURRENT_USER, m_strMainKey, KEY_ALL_ACCESS))
        return;
    reg.Write(kPlacementValue, reinterpret_cast<BYTE*>(const_cast<WINDOWPLACEMENT*>(pPlacement)),
              sizeof(WINDOWPLACEMENT));
    reg.Close();
}

// FALSE when the key cannot be opened or the read fails; the caller should use the structure only
// after TRUE.
BOOL CMRegistryData::LoadWindowPlacement(WINDOWPLACEMENT* pPlacement)
{
    CRegistry reg(HKEY_CURRENT_USER);
    if (!reg.Open(HKEY_CURRENT_USER, m_strMainKey, KEY_ALL_ACCESS))
        return FALSE;
    BOOL ok = reg.Read(kPlacementValue, reinterpret_cast<BYTE*>(pPlacement), sizeof(WINDOWPLACEMENT));
    reg.Close();
    return ok;
}

// Makes kProgId the type of the extension, then describes that type if it is not there yet. One
// CRegistry object serves all the keys, so each Write goes to the key opened or created just
// before it.
void CMRegistryData::RegisterFilesExtension()
{
    CRegistry reg(HKEY_CLASSES_ROOT);
    if (reg.Open(HKEY_CLASSES_ROOT, kExtension, KEY_ALL_ACCESS))
    {
        CString previous;
        reg.Read("", previous);
        // The former owner is read before it is overwritten and kept under "Old". When the
        // extension already belongs to kProgId nothing is written, so a second call does not
        // replace the saved owner with the program's own name.
        if (previous != kProgId)
        {
            reg.Write("", kProgId);
            reg.Write("Old", previous);
        }
        reg.Close();
    }
    else
    {
        if (reg.CreateKey(HKEY_CLASSES_ROOT, kExtension))
            reg.Write("", kProgId);
        reg.Close();
    }

    // An existing file type keeps the icon and command it has.
    if (reg.VerifyKey(HKEY_CLASSES_ROOT, kProgId, KEY_ALL_ACCESS))
        return;
    if (reg.CreateKey(HKEY_CLASSES_ROOT, kProgId))
        reg.Write("", "");
    if (reg.CreateKey(HKEY_CLASSES_ROOT, CString(kProgId) + "\\DefaultIcon"))
        reg.Write("", m_strProgramFile + ",0");
    // The quotes keep paths with blanks whole, both for the program and for the file that replaces
    // %1: "D:\My Prog\app.exe" "%1".
    if (reg.CreateKey(HKEY_CLASSES_ROOT, CString(kProgId) + "\\shell\\open\\Command"))
        reg.Write("", "\"" + m_strProgramFile + "\" \"%1\"");
    // The shell is notified after the last key is written, so that it picks up the complete file
    // type.
    reg.Close();
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, NULL, NULL);
}

// Compares without regard to case by raising both sides to upper case; progId is the function's
// own copy, so the caller's string is untouched. If the key cannot be opened, current stays empty
// and matches no actual type name.
BOOL CMRegistryData::IsFileRegistered(CString extensionKey, CString progId)
{
    CRegistry reg(HKEY_CLASSES_ROOT);
    CString current;
    if (reg.Open(HKEY_CLASSES_ROOT, extensionKey, KEY_READ))
    {
        reg.Read("", current);
        reg.Close();
    }
    current.MakeUpper();
    progId.MakeUpper();
    return current == progId;
}

CString CMRegistryData::GetMainKeyPath()
{
    return m_strMainKey;
}
