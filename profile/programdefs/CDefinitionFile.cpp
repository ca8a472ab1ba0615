/*
 * Reads and writes a whole list of program definitions through one archive. Serialize carries both
 * directions: SaveToFile hands it to StoreFileReplacing together with a CLimitedFile, and
 * LoadFromFile runs it over a plain CFile and turns exceptions raised while reading into a result
 * code. The write limit is shared by all saves in the process and is set separately from any one
 * object.
 */
#include "CDefinitionFile.h"

#include "CDataAppDefinition.h"
#include "CDataApp_Files.h"
#include "CDataApp_Folders.h"
#include "CDataApp_IniFiles.h"
#include "CDataApp_Links.h"
#include "CDataApp_Registry.h"
#include "FileFunctions.h"

IMPLEMENT_SERIAL(CDefinitionFile, CObject, 0)

const char CDefinitionFile::kVersionText[] = "4.0.2";

namespace {

const UINT kArchiveBufferSize = 4096;
LONGLONG g_nWriteLimit = -1;

// A file that fails like a full disk once the limit is reached.
class CLimitedFile : public CFile
{
public:
    explicit CLimitedFile(LONGLONG nLimit) : m_nLeft(nLimit) {}
    void Write(const void* lpBuf, UINT nCount) override
    {
        // With 10 bytes left and a request for 25, the first 10 are written, the limit drops to 0
        // and disk-full is thrown. A request for exactly 10 still passes, and a negative limit
        // skips the check.
        if (m_nLeft >= 0 && static_cast<LONGLONG>(nCount) > m_nLeft) {
            CFile::Write(lpBuf, static_cast<UINT>(m_nLeft));
            m_nLeft = 0;
            AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, GetFilePath());
        }
        CFile::Write(lpBuf, nCount);
        if (m_nLeft >= 0)
            m_nLeft -= nCount;
    }

private:
    LONGLONG m_nLeft;
};

}  // namespace

void QxRegisterProgramDefinitionClasses()
{
    const CRuntimeClass* const classes[] = {
        RUNTIME_CLASS(CDataAppDefinition), RUNTIME_CLASS(CDataApp_Registry), RUNTIME_CLASS(CDataApp_Files),
        RUNTIME_CLASS(CDataApp_Links),     RUNTIME_CLASS(CDataApp_Folders),  RUNTIME_CLASS(CDataApp_IniFiles),
        RUNTIME_CLASS(CDefinitionFile),
    };
    (void)classes;
}

CDefinitionFile::CDefinitionFile()
    : m_nFormatNumber(kFormatNumber), m_nDefinitionVersion(kDefinitionVersion), m_csVersionText(kVersionText)
{
}

CDataAppDefinition* CDefinitionFile::GetAt(int nIndex) const
{
    return static_cast<CDataAppDefinition*>(m_arrPrograms.GetAt(nIndex));
}

void CDefinitionFile::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nFormatNumber << m_nDefinitionVersion << m_csVersionText;
        ar << static_cast<LONG>(m_arrPrograms.GetSize());
        for (int i = 0; i < GetCount(); ++i)
            GetAt(i)->Serialize(ar);
        return;
    }
    LONG nCount = 0;
    ar >> m_nFormatNumber >> m_nDefinitionVersion >> m_csVersionText >> nCount;
    if (nCount < 0)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // One record at a time: a damaged count runs into the end of the file
    // instead of into memory.
    for (LONG i = 0; i < nCount; ++i) {
        CDataAppDefinition* pProgram = CDataAppDefinition::Create();
        // Added before it is read, so the owning list already holds the record when Serialize
        // throws and the caller's RemoveAll drops it with the rest.
        Add(pProgram);
        pProgram->Serialize(ar);
    }
}

BOOL CDefinitionFile::SaveToFile(const CString& path)
{
    CLimitedFile file(g_nWriteLimit);
    return StoreFileReplacing(path, [this](CArchive& ar) { Serialize(ar); }, &file);
}

int CDefinitionFile::LoadFromFile(const CString& path)
{
    // Cleared before the open, so a file that cannot be opened also leaves an empty list.
    RemoveAll();
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return kCannotOpen;
    try {
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        ar.m_strFileName = path;
        Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        // Clears the records only; the header members keep whatever was read before the failure.
        RemoveAll();
        return kDamaged;
    }
    return kLoaded;
}

void CDefinitionFile::SetWriteLimitForTest(LONGLONG nBytes)
{
    g_nWriteLimit = nBytes;
}
