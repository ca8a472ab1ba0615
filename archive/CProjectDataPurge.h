// One recorded backup run of a time-stamped job: the files it wrote, so that
// a later run can delete them. purge.dat is an object array of these, oldest
// run first.
#pragma once
#include <windows.h>
#include <afx.h>

class CProjectDataPurge : public CObject
{
    DECLARE_SERIAL(CProjectDataPurge)
public:
    CProjectDataPurge();

    void Serialize(CArchive& ar) override;

    CString m_csArchivePath;       // the archive file, or the output folder of a plain copy
    CStringArray m_arrVolumeFiles;  // further volumes, in order
    DWORD m_dwArchiveTime;         // time_t of the archive right after the run
    DWORD m_dwCompressionType;     // 1 zip archive, 0 plain copy
    CString m_csCatalogueCopy;
};
