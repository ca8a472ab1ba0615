/*
 * Imports settings from a registry key into the program's current settings, driven by one table.
 * Each entry of kValues ties a registry value name to a member here and, for some, to a member of
 * the current settings. The constructor, ReadValues and ApplyToSettings all loop over that table,
 * so a new setting needs a member and an entry but no further code. Load has to come before
 * ApplyToSettings, which does nothing until m_bLoaded says that the whole table was read.
 */
#include "CPrevVersionSettings.h"

#include "CGlobals.h"
#include "CMRegistryData.h"
#include "CRegistry.h"

namespace {

const char kPrevVersionKey[] = "SOFTWARE\\Brannock\\QXRManager4\\Main";

// Selects the member ReadValues fills: number for kNumber, text for kText, and LastUpdateTime
// directly for kDword, which has no member pointer in the table.
enum ValueKind { kNumber, kText, kDword };

// One value of the previous version's key, and the current setting it goes
// to when it has one.
struct PrevValue
{
    const char* name;
    ValueKind kind;
    // A kNumber entry sets number and a kText entry sets text; the other pointer stays null.
    // ReadValues follows the pointer its kind calls for without testing it.
    int CPrevVersionSettings::*number;
    CString CPrevVersionSettings::*text;
    // At most one target is set, and it must match the source: ApplyToSettings follows number
    // whenever toNumber is set, and text whenever toText is. Both are null for a value that is
    // read but not copied by the loop.
    int CMRegistryData::*toNumber;
    CString CMRegistryData::*toText;
};

// The member's name is also the registry value name, so renaming a member changes which value is
// looked up. QX_TAKE_NUMBER(VerifyT, VerifyType) reads the value "VerifyT" into VerifyT and later
// copies it to VerifyType.
#define QX_TAKE_NUMBER(from, to) {#from, kNumber, &CPrevVersionSettings::from, nullptr, &CMRegistryData::to, nullptr}
#define QX_TAKE_TEXT(from, to) {#from, kText, nullptr, &CPrevVersionSettings::from, nullptr, &CMRegistryData::to}
#define QX_NUMBER(member) {#member, kNumber, &CPrevVersionSettings::member, nullptr, nullptr, nullptr}
#define QX_TEXT(member) {#member, kText, nullptr, &CPrevVersionSettings::member, nullptr, nullptr}

// Every entry is mandatory: one that cannot be read blocks the whole import, even if it has no
// target. Names with a space, such as "Position x1", are written out because the macros can only
// produce member names.
const PrevValue kValues[] = {
    QX_TAKE_NUMBER(ResLocationType, RestoreType),
    QX_TAKE_TEXT(TempLevel, TempUserPath),
    QX_TAKE_NUMBER(ResFileType, RestoreFileType),
    QX_TAKE_TEXT(EudoraStorePath, EudorasStorePath),
    QX_TAKE_NUMBER(VerifyT, VerifyType),
    QX_TAKE_NUMBER(P_ShowBackupLog, ShowLog),
    QX_TAKE_NUMBER(ShowHiddenFolders, ShowHiddenFolders),
    QX_TAKE_NUMBER(CDWXP_FinalizeDisc, CDWXP_FinalizeDisc),
    QX_TAKE_NUMBER(CDWXP_IncludeJoliet, CDWXP_IncludeJoliet),
    QX_TAKE_NUMBER(CDWXP_CacheImage, CDWXP_CacheImage),
    QX_TAKE_NUMBER(CDWXP_UseBurnProof, CDWXP_UseBurnProof),
    QX_TAKE_NUMBER(CDWXP_ImportSessions, CDWXP_ImportSessions),
    QX_TAKE_NUMBER(CDWXP_ImportSessionsR, CDWXP_ImportSessionsR),
    QX_TAKE_NUMBER(TempType, TempType),
    QX_TAKE_TEXT(SMTPServer, SMTPServer),
    QX_TAKE_TEXT(SMTPFrom, SMTPFrom),
    QX_TAKE_TEXT(SMTPTo, SMTPTo),
    QX_TAKE_TEXT(SMTPSubject, SMTPSubject),
    QX_TAKE_NUMBER(SMTPPort, SMTPPort),
    QX_TAKE_NUMBER(SMTPEnable, SMTPEnable),
    QX_TAKE_NUMBER(SMTPAttach, SMTPAttach),
    QX_TAKE_NUMBER(ESound1, ESound1),
    QX_TAKE_NUMBER(ESound2, ESound2),
    QX_TAKE_NUMBER(ESound3, ESound3),
    QX_TAKE_NUMBER(ESound4, ESound4),
    QX_TAKE_NUMBER(ESound5, ESound5),
    QX_TAKE_NUMBER(EnableSound, EnableSound),
    QX_TAKE_TEXT(SmtpAuthName, SmtpAuthName),
    QX_TAKE_TEXT(SmtpAuthPass, SmtpAuthPass),
    QX_TAKE_NUMBER(SmtpAuthType, SmtpAuthType),

    {"Position x1", kNumber, &CPrevVersionSettings::PositionX1, nullptr, nullptr, nullptr},
    {"Position y1", kNumber, &CPrevVersionSettings::PositionY1, nullptr, nullptr, nullptr},
    {"Position x2", kNumber, &CPrevVersionSettings::PositionX2, nullptr, nullptr, nullptr},
    {"Position y2", kNumber, &CPrevVersionSettings::PositionY2, nullptr, nullptr, nullptr},
    QX_NUMBER(Priority),
    QX_NUMBER(ComLevel),
    QX_NUMBER(SmaLevel),
    QX_TEXT(ResLocation),
    QX_NUMBER(R_O2_Rename),
    QX_NUMBER(R_Wab_Save),
    QX_NUMBER(BComplete),
    QX_NUMBER(Quitb),
    QX_NUMBER(WData),
    QX_NUMBER(Reg_Ext),
    QX_NUMBER(ShowCDRW),
    QX_NUMBER(ExShortCuts),
    QX_NUMBER(P_OERENAME),
    QX_NUMBER(P_ShowLog_R),
    QX_NUMBER(ShowO2000Note),
    {"LastUpdateTime", kDword, nullptr, nullptr, nullptr, nullptr},
    QX_NUMBER(Upgrade),
    QX_NUMBER(Layout),
    QX_NUMBER(CDWXP_CheckTempSize),
    QX_NUMBER(BOEWithoutClose),
    QX_NUMBER(BOLWithoutClose),
    QX_TEXT(TempAuto),
    QX_TEXT(PSTLocationR),
    QX_NUMBER(NoCDCheck),
    QX_NUMBER(EnableCacheLog),
    QX_NUMBER(HidePrograms),
    QX_TEXT(Sound1),
    QX_TEXT(Sound2),
    QX_TEXT(Sound3),
    QX_TEXT(Sound4),
    QX_TEXT(Sound5),
    QX_NUMBER(EraseCD),
    QX_NUMBER(ShowTip1),
    QX_NUMBER(AutoExclude),
};

#undef QX_TAKE_NUMBER
#undef QX_TAKE_TEXT
#undef QX_NUMBER
#undef QX_TEXT

bool FolderExists(const CString& path)
{
    if (path.IsEmpty())
        return false;
    DWORD attributes = ::GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has all bits set and would pass the directory test alone, so it is
    // ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

CPrevVersionSettings::CPrevVersionSettings()
    : LastUpdateTime(0), m_strKeyPath(kPrevVersionKey), m_bLoaded(FALSE)
{
    // Zeroes the int members through the table. An int member without an entry would stay
    // uninitialised; LastUpdateTime has no pointer there and is set in the initialiser list.
    for (const PrevValue& v : kValues) {
        if (v.number != nullptr)
            this->*v.number = 0;
    }
}

CPrevVersionSettings::~CPrevVersionSettings()
{
}

// TRUE means only that the key opened. Whether the set was complete is left in m_bLoaded, which
// ApplyToSettings checks.
BOOL CPrevVersionSettings::Load()
{
    CRegistry reg(HKEY_CURRENT_USER);
    if (!reg.Open(HKEY_CURRENT_USER, m_strKeyPath, KEY_ALL_ACCESS))
        return FALSE;
    ReadValues(reg);
    reg.Close();
    return TRUE;
}

void CPrevVersionSettings::ReadValues(CRegistry& reg)
{
    // Reading goes on after a failure, so the remaining members are still filled, but a single
    // failure keeps m_bLoaded FALSE.
    bool all = true;
    for (const PrevValue& v : kValues) {
        BOOL ok = FALSE;
        switch (v.kind) {
        case kNumber: ok = reg.Read(v.name, this->*v.number); break;
        case kText: ok = reg.Read(v.name, this->*v.text); break;
        case kDword: ok = reg.Read(v.name, LastUpdateTime); break;
        }
        if (!ok)
            all = false;
    }
    m_bLoaded = all ? TRUE : FALSE;
}

BOOL CPrevVersionSettings::ApplyToSettings()
{
    if (!m_bLoaded)
        return FALSE;
    // A reference to the global object, so the copies below take effect in the running program
    // before anything is saved.
    CMRegistryData& settings = theGlobals.m_Registry;
    for (const PrevValue& v : kValues) {
        if (v.toNumber != nullptr)
            settings.*v.toNumber = this->*v.number;
        else if (v.toText != nullptr)
            settings.*v.toText = this->*v.text;
    }
    // A restore folder that is gone would only send restores astray.
    if (FolderExists(ResLocation))
        settings.RestoreLocation = ResLocation;
    // Comes after the last copy, so that both the check and the save work on the values taken
    // over.
    settings.CheckValidateRegistry();
    settings.SaveRegistry();
    return TRUE;
}
