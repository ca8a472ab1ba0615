/*
 * Copies a template text resource to a new file and edits that copy through m_Ini. Create comes
 * first, because it gives m_Ini its path. SetModifyDefaultProfile comes before AddService, since
 * the mode it stores decides the names MakeServiceName hands out. RegisterImport puts the finished
 * file's path into the registry for Outlook.
 */
#include "CPrfFile.h"

#include <shlobj.h>

#include "CGlobals.h"
#include "CRegistry.h"
#include "FileFunctions.h"

const char CPrfFile::kGeneral[] = "General";
const char CPrfFile::kServiceList[] = "Service List";

namespace {

const char kPrfFolder[] = "\\Brannock\\QXRZada\\Prf";
const char kPrfName[] = "OLProfile.prf";
// Tried in this order: RegisterImport stops at the first key that opens.
const char* const kSetupKeys[] = {
    "Software\\Microsoft\\Office\\11.0\\Outlook\\Setup",
    "Software\\Microsoft\\Office\\10.0\\Outlook\\Setup",
};

}  // namespace

CPrfFile::CPrfFile()
    : m_nNameCounter(0), m_nMode(0), m_strArchiveName("Archive"), m_strDefaultServiceName("Personal Folders")
{
}

CPrfFile::~CPrfFile() = default;

BOOL CPrfFile::Create(CString module, CString resourceName, CString resourceType)
{
    const CString text = theGlobals.LoadResourceText(module, resourceName, resourceType);
    if (text.IsEmpty())
        return FALSE;
    const CString appData = theGlobals.GetSpecialFolder(CSIDL_APPDATA);
    if (appData.IsEmpty())
        return FALSE;
    const CString folder = appData + kPrfFolder;
    if (CreateFolder(folder) != 0)
        return FALSE;
    const CString path = theGlobals.GetUniqueFileName(folder + "\\" + kPrfName);
    if (!theGlobals.WriteTextFile(path, text)) {
        ::DeleteFileA(path);
        return FALSE;
    }
    // Set only after the whole text was written, so RegisterImport refuses to run before a Create
    // has succeeded.
    m_strPath = path;
    m_Ini.SetPathName(path);
    return TRUE;
}

BOOL CPrfFile::SetProfileName(CString name)
{
    return m_Ini.WriteString(kGeneral, "ProfileName", name);
}

BOOL CPrfFile::SetModifyDefaultProfile(int mode)
{
    m_nMode = mode;
    // Modes 0 and 1 write nothing here and leave the template's own entry as it is.
    if (mode == 2)
        return m_Ini.WriteString(kGeneral, "ModifyDefaultProfileIfPresent", "TRUE");
    return TRUE;
}

CString CPrfFile::AddService(CString pstPath, CString displayName)
{
    // The first number not yet in the service list is taken: with Service1 listed by the template,
    // the first call gets Service2.
    int n = 1;
    CString section;
    for (;; ++n) {
        section.Format("Service%d", n);
        if (!m_Ini.IsKeyExist(kServiceList, section))
            break;
    }
    const CString name = MakeServiceName(displayName);
    // The list entry is the key the search above looks for, so writing it makes the next call move
    // on to the next number.
    if (!m_Ini.WriteString(kServiceList, section, m_strDefaultServiceName) ||
        !m_Ini.WriteString(section, "UniqueService", "No") || !m_Ini.WriteString(section, "Name", name) ||
        !m_Ini.WriteString(section, "PathToPersonalFolders", pstPath) ||
        !m_Ini.WriteString(section, "EncryptionType", "0x40000000"))
        return CString();
    return section;
}

CString CPrfFile::MakeServiceName(CString displayName)
{
    if (m_nMode != 0 && m_nMode != 1 && m_nMode != 2)
        return CString();
    // Mode 2 ignores displayName and always uses the numbered default.
    if (m_nMode != 2 && !displayName.IsEmpty())
        return displayName;
    CString name = m_strDefaultServiceName;
    // The first default name carries no number: "Personal Folders", then "Personal Folders(1)",
    // "Personal Folders(2)".
    if (m_nNameCounter != 0)
        name.Format("%s(%d)", m_strDefaultServiceName.GetString(), m_nNameCounter);
    ++m_nNameCounter;
    return name;
}

BOOL CPrfFile::SetDefaultStore(CString section)
{
    return m_Ini.WriteString(kGeneral, "DefaultStore", section);
}

BOOL CPrfFile::RegisterImport()
{
    if (m_strPath.IsEmpty())
        return FALSE;
    for (const char* keyPath : kSetupKeys) {
        CRegistry key(HKEY_CURRENT_USER);
        if (!key.Open(HKEY_CURRENT_USER, keyPath, KEY_READ | KEY_WRITE))
            continue;
        // Without "First-Run" Outlook reads the import at its next start; a
        // value that is not there is fine.
        key.DeleteValue("First-Run");
        // The first key that opens settles the result; a failed write here does not fall through
        // to the older version's key.
        return key.Write("ImportPRF", m_strPath);
    }
    return FALSE;
}
