/*
 * Looks a path up through a directory search, keeps its size, attributes and times, and estimates
 * the compressed size from the size and the extension. GetInfo passes the search result to
 * SetFound, which a caller holding a listing entry can call directly. The directory test and the
 * estimate depend on m_bFound, which SetFound sets.
 */
#include "CFileInfo.h"

#include <string.h>

IMPLEMENT_SERIAL(CFileInfo, CObject, 0)

namespace {

const ULONGLONG kSmallFileLimit = 100;  // files this small are not counted

// Ratios in percent: integer arithmetic truncates the same way on every
// processor (x87's extended precision turns 1000 * 0.6 into 599).
struct RatioRule
{
    const char* ext;
    unsigned percent;
    ULONGLONG smallLimit;  // files up to this size take smallPercent; 0 = no such limit
    unsigned smallPercent;
};

// Searched by extension without regard to case; an extension not listed takes kOtherPercent.
const RatioRule kRatios[] = {
    {".doc", 60, 0, 0},    {".mp3", 100, 0, 0}, {".avi", 100, 100000, 50}, {".exe", 40, 0, 0},
    {".jpg", 90, 0, 0},    {".dat", 40, 0, 0},  {".gif", 80, 0, 0},        {".dll", 40, 0, 0},
    {".txt", 40, 1000, 75}, {".zip", 100, 0, 0}, {".qxr", 100, 0, 0},     {".kbp", 100, 0, 0},
    {".mpg", 100, 0, 0},
};
const unsigned kOtherPercent = 60;

DWORD FileTimeToTimeT(const FILETIME& ft)
{
    // A zero FILETIME stands for a time that was not recorded and stays 0 instead of being
    // converted.
    if (ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0)
        return 0;
    return static_cast<DWORD>(CTime(ft).GetTime());
}

}  // namespace

CFileInfo::CFileInfo()
    : m_nSize(0), m_dwAttributes(0), m_tCreation(0), m_tLastAccess(0), m_tLastWrite(0), m_bFound(0)
{
}

CFileInfo::CFileInfo(CString path) : CFileInfo()
{
    m_strPath = path;
    GetInfo();
}

void CFileInfo::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
}

BOOL CFileInfo::GetInfo()
{
    // Cleared first, so a failed second lookup does not leave the record marked as found. The
    // other members keep their old values.
    m_bFound = 0;
    if (m_strPath.IsEmpty() || ::GetFileAttributesA(m_strPath) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    // FindFirstFile fails on a trailing slash, so "D:\Data\" is searched as "D:\Data".
    CString search = m_strPath;
    if (search.GetLength() > 1 && (search.Right(1) == "\\" || search.Right(1) == "/"))
        search = search.Left(search.GetLength() - 1);
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA(search, &fd);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    ::FindClose(h);
    SetFound(fd);
    return TRUE;
}

void CFileInfo::SetFound(const WIN32_FIND_DATAA& fd)
{
    m_dwAttributes = fd.dwFileAttributes;
    m_tCreation = FileTimeToTimeT(fd.ftCreationTime);
    m_tLastAccess = FileTimeToTimeT(fd.ftLastAccessTime);
    m_tLastWrite = FileTimeToTimeT(fd.ftLastWriteTime);
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 0 give 4294967296.
    m_nSize = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                  ? 0
                  : (static_cast<ULONGLONG>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    m_bFound = 1;
}

BOOL CFileInfo::IsDirectory() const
{
    return m_bFound && (m_dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

ULONGLONG CFileInfo::GetEstimatedCompressedSize() const
{
    if (!m_bFound || IsDirectory() || m_nSize <= kSmallFileLimit)
        return 0;
    // Without a backslash ReverseFind gives -1 and the whole path is the name. Cutting the folder
    // off first keeps a dot in a folder name from passing as the extension.
    CString name = m_strPath.Mid(m_strPath.ReverseFind('\\') + 1);
    int dot = name.ReverseFind('.');
    CString ext = dot < 0 ? CString() : name.Mid(dot);
    unsigned percent = kOtherPercent;
    for (const RatioRule& r : kRatios) {
        if (ext.CompareNoCase(r.ext) == 0) {
            // A ".txt" of 1000 bytes takes 75 percent, giving 750. One of 1050 bytes takes 40
            // percent: 10 * 40 + 50 * 40 / 100 = 420.
            percent = r.smallLimit != 0 && m_nSize <= r.smallLimit ? r.smallPercent : r.percent;
            break;
        }
    }
    // Split so that the product cannot overflow for any 64-bit size.
    return m_nSize / 100 * percent + m_nSize % 100 * percent / 100;
}
