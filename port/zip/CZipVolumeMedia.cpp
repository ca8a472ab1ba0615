/*
 * Reaches a volume's free space and label through Windows calls that a substitute object can
 * override. SetCurrent stores only the pointer, so that object must outlive its use. RootOf works
 * on the text of the path alone.
 */
#include "CZipVolumeMedia.h"

namespace {

CZipVolumeMedia* g_pMedia = NULL;

}  // namespace

ULONGLONG CZipVolumeMedia::GetFreeBytes(const CString& root)
{
    ULARGE_INTEGER available;
    if (!::GetDiskFreeSpaceExA(root, &available, NULL, NULL))
        return 0;
    return available.QuadPart;
}

BOOL CZipVolumeMedia::SetLabel(const CString& root, const CString& label)
{
    return ::SetVolumeLabelA(root, label);
}

CZipVolumeMedia* CZipVolumeMedia::Current()
{
    static CZipVolumeMedia s_system;
    return g_pMedia != NULL ? g_pMedia : &s_system;
}

void CZipVolumeMedia::SetCurrent(CZipVolumeMedia* pMedia)
{
    g_pMedia = pMedia;
}

CString CZipVolumeMedia::RootOf(const CString& path)
{
    CString p = path;
    p.Replace('/', '\\');
    if (p.GetLength() >= 2 && p[1] == ':')
        return p.Left(2) + "\\";
    if (p.Left(2) == "\\\\") {
        // "\\srv\pub\a.zip" gives "\\srv\pub\", and "\\srv\pub" gets the closing backslash added.
        int server = p.Find('\\', 2);
        int share = server >= 0 ? p.Find('\\', server + 1) : -1;
        return share >= 0 ? p.Left(share + 1) : p + "\\";
    }
    return CString();
}
