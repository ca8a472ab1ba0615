// Copy-mode volume accounting: copied files are counted into volumes (disks
// filled one after another, or volumes of a fixed size written elsewhere).
#include "CZipStorage.h"

#include <limits.h>

#include "CZipException.h"
#include "CZipSpanCallback.h"
#include "CZipVolumeMedia.h"

namespace {

const int kMaxVolumes = 999;        // labelled 001 to 999
const int kMaxLabelTries = 5;       // the engine's callback never gives up by itself
const int kCodeLabelFailed = -3;

}  // namespace

// Mode 2 counts files without ever changing volume. Mode 3 uses volumes of a fixed size when
// volumeSize is above 0, and otherwise disks, which need the callback.
void CZipStorage::Open_NoComp(CString path, int openMode, ULONGLONG volumeSize)
{
    m_uCopyBytesInVolume = 0;
    m_iCopyFilesInVolume = 0;
    if (openMode != 2 && openMode != 3)  // only creating starts volumes
        return;
    m_iCopyVolumeNumber = 0;
    if (openMode == 2) {
        m_iCopySpanMode = 0;
        m_uCopyVolumeSize = volumeSize;
        return;
    }
    // Zero here makes the NextVolume_NoComp call below keep volume number 0 instead of moving on
    // to 1.
    m_uCopyLastFileSize = 0;
    if (volumeSize > 0) {
        m_uCopyVolumeSize = volumeSize;
        m_iCopySpanMode = 2;
    } else {
        if (m_pSpanChangeVolumeFunc == NULL)
            CZipException::Throw(CZipException::noCallback, path);
        m_iCopySpanMode = 1;
    }
    NextVolume_NoComp(4, path);
}

int CZipStorage::AccountFile_NoComp(ULONGLONG size, CString path)
{
    bool bChange = false;
    // A file that would exactly fill the volume also moves on: with 600 of 1000 counted, 400
    // starts a new volume while 399 stays.
    if (m_iCopySpanMode == 2)
        bChange = !(m_uCopyBytesInVolume + size < m_uCopyVolumeSize);
    else if (m_iCopySpanMode == 1)
        bChange = !(m_uCopyBytesInVolume < m_uCopyCapacity);  // the last file of a disk may cross its end
    else if (m_iCopySpanMode != 0)
        return 0;
    // The size is capped because the callback takes an int, in which negative codes have another
    // meaning.
    if (bChange)
        NextVolume_NoComp(size > INT_MAX ? INT_MAX : static_cast<int>(size), path);
    // The file that made the change goes into the new volume.
    m_uCopyBytesInVolume += size;
    m_uCopyLastFileSize = size;
    m_iCopyFilesInVolume++;
    return 0;
}

void CZipStorage::NextVolume_NoComp(int needed, CString path)
{
    m_uCopyBytesInVolume = 0;
    m_iCopyFilesInVolume = 0;
    // A volume that has taken nothing keeps its number when this is called again. Number 998 is
    // labelled 999, so reaching 999 raises tooManyVolumes.
    if (m_uCopyLastFileSize != 0) {
        m_uCopyLastFileSize = 0;
        if (++m_iCopyVolumeNumber >= kMaxVolumes)
            CZipException::Throw(CZipException::tooManyVolumes, path);
    }
    if (m_iCopySpanMode != 1) {
        m_uCopyCapacity = m_uCopyVolumeSize;
        return;
    }

    CString volumePath = path.IsEmpty() ? GetFilePath() : path;
    CZipVolumeMedia* pMedia = CZipVolumeMedia::Current();
    CString root = CZipVolumeMedia::RootOf(volumePath);
    CString label;
    label.Format("pkback# %.3d", m_iCopyVolumeNumber + 1);
    int code = needed;
    // The callback is asked at most five times, first with the bytes needed and then with the
    // label failure code. A sixth round, or a refusal, raises aborted.
    for (int tries = 0;; ++tries) {
        m_pSpanChangeVolumeFunc->m_szExternalFile = volumePath;
        m_pSpanChangeVolumeFunc->m_uDiskNeeded = static_cast<DWORD>(m_iCopyVolumeNumber + 1);
        if (tries == kMaxLabelTries || !m_pSpanChangeVolumeFunc->Callback(code))
            CZipException::Throw(CZipException::aborted, volumePath);
        if (pMedia->SetLabel(root, label))
            break;
        code = kCodeLabelFailed;
    }
    // Measured only after the callback and the labelling have succeeded, so the figure belongs to
    // the new disk.
    m_uCopyCapacity = pMedia->GetFreeBytes(root);
}

ULONGLONG CZipStorage::GetFreeInVolume_NoComp() const
{
    ULONGLONG space = 0;
    if (m_iCopySpanMode == 1)
        space = m_uCopyCapacity;
    else if (m_iCopySpanMode == 0 || m_iCopySpanMode == 2)
        space = m_uCopyVolumeSize;
    else
        return 0;
    // A disk's last file may cross its end: 1200 counted against 1000 gives 0 instead of a wrapped
    // huge value.
    return m_uCopyBytesInVolume < space ? space - m_uCopyBytesInVolume : 0;
}

// The span mode, sizes and callback are left as they were.
void CZipStorage::Reset_NoComp()
{
    m_iCopyVolumeNumber = -1;
    m_uCopyBytesInVolume = 0;
    m_uCopyLastFileSize = 0;
    m_iCopyFilesInVolume = 0;
}
