/*
 * Holds one program's update list and carries it out. ParseUpdateList turns the cached XML into
 * CXMLFileObj entries and has each decide whether it needs an update; InstallFromPackage extracts
 * and checks one file in the cache; ApplyUpdates puts the files in place. CUpdateManager calls
 * them in that order and downloads the packages between the first two. All of them work on
 * m_arrFiles, whose entries this object owns.
 */
#include "CUpdateObj.h"

#include <io.h>
#include <shlobj.h>

#include "CGlobals.h"
#include "CRegistry.h"
#include "CUpdatePackage.h"
#include "CUpdateSystem.h"
#include "CXMLFileObj.h"
#include "CXmlDocument.h"
#include "UpdateHelpers.h"

IMPLEMENT_DYNCREATE(CUpdateObj, CObject)

namespace {

const char kAppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

// Files Windows runs or opens as programs. Those that can carry a signature
// are installed only when it verifies; the others never.
const char* const kSignedTypes[] = {".exe", ".dll", ".ocx", ".scr", ".cpl", ".sys",
                                    ".msi", ".vbs", ".js",  ".wsf", ".ps1"};
const char* const kUnsignableTypes[] = {".bat", ".cmd", ".reg", ".hta", ".pif", ".wsh", ".com"};

BOOL HasExtension(const CString& name, const char* const* list, size_t count)
{
    // Only the last extension counts: "a.exe.txt" is tested as ".txt". A name without a dot
    // matches nothing.
    int dot = name.ReverseFind('.');
    if (dot < 0)
        return FALSE;
    CString ext = name.Mid(dot);
    for (size_t i = 0; i < count; i++) {
        if (ext.CompareNoCase(list[i]) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL StartsWithMZ(const CString& path)
{
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    char head[2] = {};
    DWORD got = 0;
    // A file shorter than two bytes reads successfully but with a smaller count, hence the test of
    // got.
    BOOL ok = ReadFile(h, head, 2, &got, NULL) && got == 2 && head[0] == 'M' && head[1] == 'Z';
    CloseHandle(h);
    return ok;
}

}  // namespace

CUpdateObj::CUpdateObj() : m_pMacros(NULL), m_pSystem(NULL) {}

CUpdateObj::~CUpdateObj()
{
    RemoveAllFiles();
}

CXMLFileObj* CUpdateObj::GetFile(INT_PTR i) const
{
    return static_cast<CXMLFileObj*>(m_arrFiles[i]);
}

void CUpdateObj::RemoveAllFiles()
{
    for (INT_PTR i = 0; i < m_arrFiles.GetSize(); i++)
        delete m_arrFiles[i];
    m_arrFiles.RemoveAll();
}

CString CUpdateObj::GetCachePath(CString name)
{
    CString folder = m_strCacheRoot + "\\" + m_strUNID;
    SHCreateDirectoryExA(NULL, folder, NULL);
    // An empty name yields the folder with a closing backslash, the form Run passes to
    // ApplyUpdates.
    return name.IsEmpty() ? folder + "\\" : folder + "\\" + name;
}

CString CUpdateObj::GetInstallFolder() const
{
    if (m_strRegKey.IsEmpty())
        return CString();
    CRegistry reg(NULL);
    if (!reg.Open(HKEY_LOCAL_MACHINE, CString(kAppPathsKey) + m_strRegKey, KEY_READ))
        return CString();
    // "Path" is preferred; without it the key's default value, the program's full path, supplies
    // the folder.
    CString folder;
    if (reg.Read("Path", folder) && !folder.IsEmpty())
        return CanonicalPath(folder);
    CString program;
    if (!reg.Read("", program) || program.IsEmpty())
        return CString();
    // The value may be quoted; the quotes must go before the path is split and made canonical.
    program.Trim('"');
    CString parent;
    SplitFileName(program, &parent);
    return parent.IsEmpty() ? CString() : CanonicalPath(parent);
}

BOOL CUpdateObj::ParseUpdateList()
{
    RemoveAllFiles();
    CXmlDocument doc;
    if (!doc.LoadFile(GetCachePath("Update.xml")))
        return FALSE;
    doc.ResetPosition();
    // Every EnterElement needs its LeaveElement, or the next search would start at the wrong
    // depth. The inner loop hands each child's tag and text to SetField as a name and value.
    while (doc.FindChildElement("file")) {
        CXMLFileObj* pFile = new CXMLFileObj;
        pFile->SetField("regkey", m_strRegKey);
        doc.EnterElement();
        while (doc.FindChildElement(NULL)) {
            doc.EnterElement();
            pFile->SetField(doc.GetTagName(), doc.GetTextAt());
            doc.LeaveElement();
        }
        doc.LeaveElement();
        m_arrFiles.Add(pFile);
    }
    // A list that loads but has no "file" element counts as unusable, not as nothing to do.
    if (m_arrFiles.GetSize() == 0)
        return FALSE;

    const CString install = GetInstallFolder();
    if (install.IsEmpty())
        return FALSE;  // nowhere this program's list may install
    CStringArray shared;
    shared.Add(theGlobals.GetSpecialFolder(CSIDL_PROGRAM_FILES));
    shared.Add(theGlobals.GetSpecialFolder(CSIDL_PROGRAM_FILES_COMMON));
    for (INT_PTR i = 0; i < m_arrFiles.GetSize(); i++) {
        CXMLFileObj* pFile = GetFile(i);
        // These must be set before CheckNeedsUpdate, which decides with them.
        pFile->m_strInstallFolder = install;
        pFile->m_arrSharedFolders.Copy(shared);
        pFile->m_pMacros = m_pMacros;
        pFile->m_pSystem = m_pSystem;
        if (!pFile->CheckNeedsUpdate()) {
            // One bad entry rejects the whole list, so decisions already made for earlier entries
            // are withdrawn.
            for (INT_PTR j = 0; j < m_arrFiles.GetSize(); j++)
                GetFile(j)->m_bNeedsUpdate = FALSE;
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CUpdateObj::InstallFromPackage(CString package, CString folder, CString fileName)
{
    CUpdateSystem& sys = m_pSystem != NULL ? *m_pSystem : CUpdateSystem::Default();
    const CString target = folder + fileName;
    // What an earlier run left here must not be taken for this run's file.
    if (GetFileAttributesA(target) != INVALID_FILE_ATTRIBUTES) {
        // DeleteFileA refuses a read-only file, so its attributes are cleared first.
        ClearFileAttributes(target);
        if (!DeleteFileA(target))
            return FALSE;
    }
    CUpdatePackage zip;
    if (!zip.Open(package))
        return FALSE;
    int index = zip.FindEntry(fileName);
    if (index < 0 || !zip.Extract(index, target))
        return FALSE;
    zip.Close();
    ClearFileAttributes(target);

    BOOL trusted = TRUE;
    // The content is tested besides the name: a program stored as "data.bin" still needs a valid
    // signature.
    if (StartsWithMZ(target) || HasExtension(fileName, kSignedTypes, _countof(kSignedTypes)))
        trusted = sys.VerifySignature(target);
    else if (HasExtension(fileName, kUnsignableTypes, _countof(kUnsignableTypes)))
        trusted = FALSE;
    if (!trusted) {
        // A refused file must not stay in the cache, where ApplyUpdates looks for files to
        // install.
        DeleteFileA(target);
        return FALSE;
    }
    // Mode 4 asks for read access, so a file that has vanished or cannot be read fails here
    // instead of during installation.
    return _access(target, 4) == 0;
}

BOOL CUpdateObj::ApplyUpdates(CString cacheFolder)
{
    for (INT_PTR i = 0; i < m_arrFiles.GetSize(); i++) {
        CXMLFileObj* pFile = GetFile(i);
        // "D" entries go through although they need no update, as they have no extracted file.
        if (!pFile->m_bNeedsUpdate && !pFile->IsAction('D'))
            continue;
        pFile->m_pSystem = m_pSystem;
        // Entries already applied stay in place when a later one fails; nothing is rolled back
        // here.
        if (!pFile->Apply(cacheFolder))
            return FALSE;
    }
    return TRUE;
}
