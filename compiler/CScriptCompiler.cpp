/*
 * Reads an XML source into definition records and saves them as one file. Compile runs
 * ParsePrograms, which adds a record for each Program element and lets the section parsers fill it
 * through m_pCurrent. The parsers share one document position, so each step depends on where the
 * last one left it; two bookmarks, one per program and one per entry, bring it back to the first
 * child. A fault is thrown from any depth and caught in Compile, which drops the records and
 * returns the code. SetInputFile and GetOutputName must be called before Compile.
 */
#include "CScriptCompiler.h"

#include <shlwapi.h>

#include <vector>

#include "CDataApp_Files.h"
#include "CDataApp_Folders.h"
#include "CDataApp_IniFiles.h"
#include "CDataApp_Links.h"
#include "CDataApp_Registry.h"
#include "CGlobals.h"
#include "CKException.h"

using kscript::CKException;

namespace {

// Error codes of a definition source.
enum
{
    kErrOutput = 1,
    kErrLoad = 2,
    kErrNoBackup = 3,
    kErrNoProgram = 4,
    kErrNoMain = 5,
    kErrNoName = 6,
    kErrNoVersion = 7,
    kErrNoPath = 8,
    kErrNoFileName = 9,
    kErrNoType = 10,
    kErrNoKeyName = 11,
    kErrNoKey = 13,
    kErrKeyIncludeSub = 14,
    kErrFileToWithoutFrom = 16,
    kErrIconIndex = 18,
    kErrNoRestore = 19,
    kErrNoRestorePath = 20,
    kErrPathIncludeSub = 21,
    kErrFileFilter = 22,
    kErrFolderToWithoutFrom = 24,
    kErrFolderIncludeSub = 25,
    kErrNeverUninstall = 27,
    kErrCompareTimeStamp = 28,
    kErrRegServer = 29,
    kErrLinkURL = 31,
    kErrPathEnable = 32,
    kErrPathMustExist = 33,
    kErrUninstall = 34,
};

// Bookmarks of the document positions whose child search starts over.
const char kProgramMark[] = "KScript.Program";
const char kEntryMark[] = "KScript.Entry";

// Everything before the last backslash, a drive root keeping its backslash.
CString RemoveFileSpec(const CString& path)
{
    // PathRemoveFileSpecA cuts the text in place, so it works on a writable copy; the extra byte
    // holds the terminating zero.
    std::vector<char> buffer(path.GetString(), path.GetString() + path.GetLength() + 1);
    ::PathRemoveFileSpecA(buffer.data());
    return CString(buffer.data());
}

// Where the file part's extension starts (its dot), or -1.
int ExtensionStart(const CString& path)
{
    int dot = path.ReverseFind('.');
    int slash = path.ReverseFind('\\');
    // A dot in a folder name doesn't count: in C:\a.b\file the dot is at 4 and the last backslash
    // at 6, which gives -1.
    return dot > slash ? dot : -1;
}

CString FullPath(const CString& path)
{
    char full[MAX_PATH * 2] = "";
    DWORD n = ::GetFullPathNameA(path, sizeof(full), full, NULL);
    // GetFullPathNameA returns 0 on failure and the size it needs when the buffer is too small. In
    // both cases the path is used as it was given.
    return n > 0 && n < sizeof(full) ? CString(full) : path;
}

}  // namespace

CScriptCompiler::CScriptCompiler() : m_pCurrent(NULL)
{
}

void CScriptCompiler::GetOutputName(CString name, BOOL bUnique)
{
    if (name.IsEmpty()) {
        // The input path must be set by now. C:\defs\tool.xml gives C:\defs\tool.kpc, and a path
        // without an extension just gets .kpc added.
        int dot = ExtensionStart(m_csInputFile);
        name = (dot < 0 ? m_csInputFile : m_csInputFile.Left(dot)) + ".kpc";
    }
    m_csOutputFile = bUnique ? theGlobals.GetUniqueFileName(name) : name;
}

// Only a CKException becomes a result code here. Exceptions of the library pass through to the
// caller.
int CScriptCompiler::Compile(CString& report)
{
    m_File.RemoveAll();
    try {
        ParsePrograms();
    } catch (CKException* e) {
        // The code and the text are taken out before the exception is deleted, since both come
        // from its members.
        int code = e->m_nCode;
        report = e->GetReport();
        delete e;
        // The records read so far go, and with them the one m_pCurrent points to, so the pointer
        // is cleared as well.
        m_File.RemoveAll();
        m_pCurrent = NULL;
        return code;
    }
    m_pCurrent = NULL;
    // A source named like its output is never overwritten by it.
    if (FullPath(m_csOutputFile).CompareNoCase(FullPath(m_csInputFile)) == 0)
        return kErrOutput;
    return m_File.SaveToFile(m_csOutputFile) ? 0 : kErrOutput;
}

int CScriptCompiler::ParsePrograms()
{
    if (!m_Xml.LoadFile(m_csInputFile))
        CKException::Throw(kErrLoad);
    m_Xml.ResetPosition();
    if (!m_Xml.FindElement("Backup") || !m_Xml.EnterElement())
        CKException::Throw(kErrNoBackup);
    m_Xml.ResetPosition();

    BOOL bAny = FALSE;
    while (m_Xml.FindChildElement("Program")) {
        m_pCurrent = CDataAppDefinition::Create();
        // The record joins the file before it is filled, so a fault thrown halfway leaves it where
        // Compile's RemoveAll reaches it.
        m_File.Add(m_pCurrent);
        bAny = TRUE;
        m_Xml.EnterElement();
        // Saved before any child has been searched for, so restoring it makes the next search
        // start at the program's first child.
        m_Xml.SavePosition(kProgramMark);

        // The order of these calls decides which fault is reported when there are several, not the
        // order in the source. Main, Version, Path and Restore must exist; the other sections may
        // be missing.
        ParseMain();
        ParseVersion();
        ParsePath();
        ParseRegistryKeys();
        ParseFiles();
        ParseFolders();
        ParseIniFiles();
        ParseLinks();
        ParseRestore();
        ParseAuthor();

        m_Xml.RestorePosition(kProgramMark);
        m_Xml.LeaveElement();
    }
    if (!bAny)
        CKException::Throw(kErrNoProgram);
    return 0;
}

void CScriptCompiler::ForgetChild(const char* bookmark)
{
    m_Xml.RestorePosition(bookmark);
}

BOOL CScriptCompiler::EnterSection(const char* name)
{
    // Going back to the first child lets the sections stand in any order. After TRUE the caller
    // must leave the element again; after FALSE nothing was entered by this call.
    ForgetChild(kProgramMark);
    return m_Xml.FindChildElement(name) && m_Xml.EnterElement();
}

BOOL CScriptCompiler::ReadField(const char* name, CString& text)
{
    // The search goes on from the current child, so the fields of a section are expected in the
    // order in which its parser asks for them.
    if (!m_Xml.FindChildElement(name))
        return FALSE;
    text = m_Xml.GetChildText();
    return TRUE;
}

BOOL CScriptCompiler::ReadEntryField(const char* name, CString& text)
{
    // Unlike plain ReadField this starts over each time, so the fields of an entry may stand in
    // any order. It needs kEntryMark to have been saved for the current entry.
    ForgetChild(kEntryMark);
    return ReadField(name, text);
}

// The result tells whether the field exists, not what it says; the flag itself comes back in
// value.
BOOL CScriptCompiler::ReadEntryFlag(const char* name, BOOL& value, int code)
{
    CString text;
    if (!ReadEntryField(name, text))
        return FALSE;
    ApplyFlag(text, value, code);
    return TRUE;
}

void CScriptCompiler::ApplyFlag(const CString& text, BOOL& value, int code)
{
    // An empty text keeps the value the record already has. Otherwise only true and false are
    // accepted, in upper or lower case.
    if (text.IsEmpty())
        return;
    if (text.CompareNoCase("true") == 0)
        value = TRUE;
    else if (text.CompareNoCase("false") == 0)
        value = FALSE;
    else
        CKException::Throw(code);
}

// Out-of-range numbers are clamped: 3000000000 gives 2147483647 and -3000000000 gives -2147483648.
// A text that doesn't start with a digit or a sign gives 0.
LONG CScriptCompiler::ReadNumber(const CString& text)
{
    // An optional sign, then digits up to the first other character.
    const char* p = text.GetString();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Capping at every digit keeps the 64-bit value from overflowing on long input. The cap is
        // one above the largest LONG so that the smallest negative one can still be reached.
        if (value > 0x80000000LL)
            value = 0x80000000LL;
    }
    if (negative)
        value = -value;
    if (value > 0x7FFFFFFFLL)
        value = 0x7FFFFFFFLL;
    return static_cast<LONG>(value);
}

void CScriptCompiler::ParseMain()
{
    if (!EnterSection("Main"))
        CKException::Throw(kErrNoMain);
    // Only the presence of the element is checked, so an empty Name passes. The fields after it
    // are optional and keep their defaults when missing.
    if (!ReadField("Name", m_pCurrent->m_csName))
        CKException::Throw(kErrNoName);
    ReadField("Category", m_pCurrent->m_csCategory);
    ReadField("SubCategory", m_pCurrent->m_csSubCategory);
    ReadField("ZadaPageURL", m_pCurrent->m_csZadaPageURL);
    ReadField("ZadaPageText", m_pCurrent->m_csZadaPageText);
    ReadField("Note", m_pCurrent->m_csNote);
    m_Xml.LeaveElement();
}

void CScriptCompiler::ParseVersion()
{
    if (!EnterSection("Version"))
        CKException::Throw(kErrNoVersion);
    ReadField("Min", m_pCurrent->m_csMinVersion);
    ReadField("Max", m_pCurrent->m_csMaxVersion);
    m_Xml.LeaveElement();
}

void CScriptCompiler::ParsePath()
{
    if (!EnterSection("Path"))
        CKException::Throw(kErrNoPath);
    if (!ReadField("FileName", m_pCurrent->m_csFileName))
        CKException::Throw(kErrNoFileName);
    CString text;
    if (!ReadField("Type", text))
        CKException::Throw(kErrNoType);
    // A type without leading digits becomes 0 here and raises no fault.
    m_pCurrent->m_nDetectionType = ReadNumber(text);
    if (!ReadField("KeyName", m_pCurrent->m_csKeyName))
        CKException::Throw(kErrNoKeyName);
    ReadField("Value", m_pCurrent->m_csValueName);
    if (ReadField("IncludeSub", text))
        ApplyFlag(text, m_pCurrent->m_bIncludeSub, kErrPathIncludeSub);
    if (ReadField("Enable", text))
        ApplyFlag(text, m_pCurrent->m_bEnable, kErrPathEnable);
    m_Xml.LeaveElement();
}

void CScriptCompiler::ParseRestore()
{
    if (!EnterSection("Restore"))
        CKException::Throw(kErrNoRestore);
    if (!ReadField("RestorePath", m_pCurrent->m_csRestorePath))
        CKException::Throw(kErrNoRestorePath);
    ReadField("RestoreNote", m_pCurrent->m_csRestoreNote);
    CString text;
    if (ReadField("PathMustExist", text))
        ApplyFlag(text, m_pCurrent->m_bPathMustExist, kErrPathMustExist);
    if (ReadField("Uninstall", text))
        ApplyFlag(text, m_pCurrent->m_bUninstall, kErrUninstall);
    m_Xml.LeaveElement();
}

void CScriptCompiler::ParseAuthor()
{
    if (!EnterSection("Author"))
        return;
    ReadField("Name", m_pCurrent->m_csAuthorName);
    ReadField("Company", m_pCurrent->m_csAuthorCompany);
    ReadField("Date", m_pCurrent->m_csAuthorDate);
    ReadField("ZadaPage", m_pCurrent->m_csAuthorZadaPage);
    ReadField("email", m_pCurrent->m_csAuthorEmail);
    m_Xml.LeaveElement();
}

// A Key entry comes in two forms. With Value children it names single values and its path stands
// in an inner Key child; without them its own text is the path.
int CScriptCompiler::ParseRegistryKeys()
{
    if (!EnterSection("RegistryKeys"))
        return 0;
    while (m_Xml.FindChildElement("Key")) {
        CDataApp_Registry* pKey = new CDataApp_Registry;
        m_pCurrent->m_arrRegistryKeys.Add(pKey);
        m_Xml.EnterElement();
        m_Xml.SavePosition(kEntryMark);
        CString text;
        // Each call continues behind the last match, so the loop collects all Value children in
        // their order.
        while (ReadField("Value", text))
            pKey->m_arrValueNames.Add(text);
        if (pKey->m_arrValueNames.GetSize() > 0) {
            // The loop above has searched past the last Value, so the inner Key is looked for from
            // the first child again.
            ForgetChild(kEntryMark);
            if (!ReadField("Key", pKey->m_csKeyPath))
                CKException::Throw(kErrNoKey);
        }
        ApplyFlag(m_Xml.GetAttribute("IncludeSub"), pKey->m_bIncludeSub, kErrKeyIncludeSub);
        m_Xml.LeaveElement();
        // Needs LeaveElement first: once the entry is left it is the current child again, and
        // GetChildText returns its own text.
        if (pKey->m_arrValueNames.GetSize() == 0)
            pKey->m_csKeyPath = m_Xml.GetChildText();
        if (pKey->m_csKeyPath.IsEmpty())
            CKException::Throw(kErrNoKey);
    }
    m_Xml.LeaveElement();
    return 0;
}

int CScriptCompiler::ParseFiles()
{
    if (!EnterSection("Files"))
        return 0;
    while (m_Xml.FindChildElement("File")) {
        CDataApp_Files* pFile = new CDataApp_Files;
        m_pCurrent->m_arrFiles.Add(pFile);
        m_Xml.EnterElement();
        m_Xml.SavePosition(kEntryMark);
        BOOL bFrom = ReadEntryField("From", pFile->m_csSource);
        BOOL bTo = ReadEntryField("To", pFile->m_csDestination);
        // The search for To has just made it the current child, so its markup becomes the detail
        // of the fault.
        if (bTo && !bFrom)
            CKException::Throw(kErrFileToWithoutFrom, m_Xml.GetChildSubDocument());
        // A destination is a folder: From C:\App\a.dat without a To gives C:\App, which puts the
        // file back where it was.
        if (bFrom && !bTo)
            pFile->m_csDestination = RemoveFileSpec(pFile->m_csSource);
        ReadEntryFlag("Filter", pFile->m_bFilter, kErrFileFilter);
        ReadEntryFlag("NeverUninstall", pFile->m_bNeverUninstall, kErrNeverUninstall);
        ReadEntryFlag("CompareTimeStamp", pFile->m_bCompareTimeStamp, kErrCompareTimeStamp);
        ReadEntryFlag("RegServer", pFile->m_bRegServer, kErrRegServer);
        m_Xml.LeaveElement();
    }
    m_Xml.LeaveElement();
    return 0;
}

int CScriptCompiler::ParseFolders()
{
    if (!EnterSection("Folders"))
        return 0;
    while (m_Xml.FindChildElement("Folder")) {
        CDataApp_Folders* pFolder = new CDataApp_Folders;
        m_pCurrent->m_arrFolders.Add(pFolder);
        m_Xml.EnterElement();
        m_Xml.SavePosition(kEntryMark);
        CString source;
        if (ReadEntryField("From", source)) {
            ApplyFlag(m_Xml.GetAttribute("IncludeSub"), pFolder->m_bIncludeSub, kErrFolderIncludeSub);
            CString extension = m_Xml.GetAttribute("Extension");
            if (!extension.IsEmpty())
                pFolder->m_csExtension = extension;
            pFolder->m_csSource = source;
            // Here the source is itself a folder, so without a To it is the destination unchanged,
            // not its parent as for files.
            if (!ReadEntryField("To", pFolder->m_csDestination))
                pFolder->m_csDestination = source;
        } else if (ReadEntryField("To", pFolder->m_csDestination)) {
            // Only To without From is a fault. A folder entry with neither stays in the list with
            // its defaults.
            CKException::Throw(kErrFolderToWithoutFrom, m_Xml.GetChildSubDocument());
        }
        m_Xml.LeaveElement();
    }
    m_Xml.LeaveElement();
    return 0;
}

int CScriptCompiler::ParseIniFiles()
{
    if (!EnterSection("Ini"))
        return 0;
    while (m_Xml.FindChildElement("IniFile")) {
        CDataApp_IniFiles* pIni = new CDataApp_IniFiles;
        m_pCurrent->m_arrIniFiles.Add(pIni);
        m_Xml.EnterElement();
        m_Xml.SavePosition(kEntryMark);
        // None of the four fields is required, and a missing one keeps the record's default. The
        // element called Key supplies the section name.
        ReadEntryField("File", pIni->m_csIniFile);
        ReadEntryField("Key", pIni->m_csSection);
        ReadEntryField("ValueName", pIni->m_csValueName);
        ReadEntryField("Value", pIni->m_csValue);
        m_Xml.LeaveElement();
    }
    m_Xml.LeaveElement();
    return 0;
}

int CScriptCompiler::ParseLinks()
{
    if (!EnterSection("Links"))
        return 0;
    while (m_Xml.FindChildElement("Link")) {
        CDataApp_Links* pLink = new CDataApp_Links;
        m_pCurrent->m_arrLinks.Add(pLink);
        m_Xml.EnterElement();
        m_Xml.SavePosition(kEntryMark);
        ReadEntryFlag("URL", pLink->m_bURL, kErrLinkURL);
        ReadEntryField("SavePath", pLink->m_csSavePath);
        ReadEntryField("Target", pLink->m_csTarget);
        CString text;
        if (ReadEntryField("IconIndex", text)) {
            pLink->m_nIconIndex = ReadNumber(text);
            // An index of -1 is refused, with the IconIndex element as the detail. Other negative
            // numbers pass, and a text without digits counts as 0.
            if (pLink->m_nIconIndex == -1)
                CKException::Throw(kErrIconIndex, m_Xml.GetChildSubDocument());
        }
        ReadEntryField("IconLocation", pLink->m_csIconLocation);
        ReadEntryField("Comment", pLink->m_csComment);
        ReadEntryField("Arguments", pLink->m_csArguments);
        m_Xml.LeaveElement();
    }
    m_Xml.LeaveElement();
    return 0;
}
