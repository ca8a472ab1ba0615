// Volume and segment writing of the backup run: capacities, the volume loop,
// storing one item (whole or in segments), opening, closing and finishing the
// archive files.
#include "CBackupManager.h"

#include <afxwin.h>
#include <algorithm>

#include "CBackupRun.h"
#include "CCatalogNode.h"
#include "CDlg_CDCopy_Rodod.h"
#include "CDlg_InsertDisk.h"
#include "CGlobals.h"
#include "CKException.h"
#include "CLogger.h"
#include "CTraceScope.h"
#include "CZipDeflatePool.h"
#include "CZipFileSegment.h"
#include "FileFunctions.h"
#include "resource.h"

namespace {

// One zip volume holds at most this many bytes (decimal, not 2 GiB).
const ULONGLONG kZipVolumeCap = 2000000000ULL;
const ULONGLONG kDiscReserveLarge = 15728640ULL;  // 15 MiB
const ULONGLONG kDiscReserveSmall = 1572864ULL;   // 1.5 MiB
const ULONGLONG kDiscBytesPerCopiedFile = 2024;
const int kMaxItemsPerVolume = 64535;
// What an enciphered piece adds to its plain bytes: its header and the
// last chunk's padding.
const ULONGLONG kEncipheredPieceOverhead = 96;
const char kOpenFilesUrl[] = "http://www.brannock.com/qxr/openfiles.html";

void Trace(const CString& text, int level = CLogger::LOG_INFO)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(level, text);
}

void TraceSize(const char* label, ULONGLONG value)
{
    CString line;
    line.Format("%s %I64u", label, value);
    Trace(line);
}

// The path with its extension replaced by ".NNN".
CString VolumeName(const CString& base, int session)
{
    int dot = base.ReverseFind('.');
    int slash = base.ReverseFind('\\');
    CString stem = dot > slash ? base.Left(dot) : base;
    CString name;
    name.Format("%s.%.3d", stem.GetString(), session);
    return name;
}

BOOL IsFolder(const CString& path)
{
    DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

ULONGLONG CBackupManager::CalcVolumeCapacity(int nFiles)
{
    CProjectDataManager& job = m_ProjectDataManager;
    ULONGLONG capacity = 0;
    switch (job.GetMediaType()) {
    case CProjectData::MEDIA_LOCALLAN:
        capacity = job.m_ullSplitSize;
        break;
    case CProjectData::MEDIA_REMOVABLE:
    case CProjectData::MEDIA_TAPE:
        capacity = job.Get_GetSelectedMediaFreeSize();
        break;
    case CProjectData::MEDIA_FTP:
        capacity = m_ullFTPVolumeCapacity;
        break;
    case CProjectData::MEDIA_DVDCD: {
        __int64 discFree = job.GetDiscFreeSize();
        ULONGLONG freeSize = discFree > 0 ? static_cast<ULONGLONG>(discFree) : 0;
        if (job.m_nDiscSpaceType == 1) {
            capacity = job.m_ullDiscVolumeSize < freeSize ? job.m_ullDiscVolumeSize : freeSize;
        } else {
            // A disc below the small reserve counts as full.
            ULONGLONG reserve = freeSize > kDiscReserveLarge ? kDiscReserveLarge : kDiscReserveSmall;
            // The last disc of a self-extracting job also takes the restore stub.
            if (job.m_bSelfExtracting)
                reserve += GetSFXStubSize();
            capacity = freeSize > reserve ? freeSize - reserve : 0;
        }
        if (job.GetCompressionType() != 1) {
            ULONGLONG perFiles = kDiscBytesPerCopiedFile * static_cast<ULONGLONG>(nFiles > 0 ? nFiles : 0);
            capacity = capacity > perFiles ? capacity - perFiles : 0;
        }
        break;
    }
    default:
        capacity = 0;
        break;
    }
    m_ullVolumeCapacity = capacity;
    return capacity;
}

int CBackupManager::Zip_CheckSplitSize(ULONGLONG ullCapacity)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Zip_CheckSplitSize");
    if (ullCapacity != 0)
        return 0;
    if (AskUser(LoadText(IDS_INSERT_NEW_DISK), MB_OKCANCEL | MB_ICONWARNING) == IDOK)
        return 8;
    AddLogError(39, 1);
    return 39;
}

int CBackupManager::Backup_WriteVolumes(BackupRun& run)
{
    CProjectDataManager& job = m_ProjectDataManager;
    const int media = job.GetMediaType();
    const BOOL bZip = job.GetCompressionType() == 1;
    const BOOL bAsksForMedium = media == CProjectData::MEDIA_REMOVABLE || media == CProjectData::MEDIA_DVDCD ||
                                media == CProjectData::MEDIA_TAPE;
    BOOL bKeptAsk = run.totalSize > job.GetLastMediaFreeSize();

    for (int volume = 1;; ++volume) {
        Trace("Start Backup Files");
        OFM_Unsync();
        run.runNodes.RemoveAll();

        // The capacity of this volume.
        ULONGLONG capacity = 0;
        if (run.pending > 0) {
            if (run.pending >= kZipVolumeCap + run.discUsed) {
                capacity = kZipVolumeCap;
            } else {
                capacity = run.pending - run.discUsed;
                run.pending = 0;
            }
        } else {
            BOOL bAsk = FALSE;
            if (bAsksForMedium) {
                Trace("Its removeable or CD/DVD OR Tape");
                TraceSize("TotalMaxSize", run.totalSize);
                bAsk = bKeptAsk;
                bKeptAsk = TRUE;
                if (volume == 1 && (m_bUnattendedRun || (m_RunState.m_bIncremental &&
                                                          m_RunState.m_nDiskNumber == m_RunState.m_nLastDisk)))
                    bAsk = FALSE;
            }
            for (;;) {
                if (bAsk && volume > 1 && !Backup_LeaveMedium()) {
                    run.failedBeforeFinish = TRUE;
                    return 1;
                }
                if (bAsk) {
                    Trace("Ask for new disk");
                    PlayEventSound(4);
                    CDlg_InsertDisk dlg;
                    dlg.SetMediaType(media);
                    dlg.SetDiskNumber(m_RunState.m_nDiskNumber + 1);
                    dlg.m_strMediaLabel = job.GetMediaLabel();
                    dlg.m_bLabelling = TRUE;
                    if (dlg.DoModal() != IDOK) {
                        AddLogError(39, 1);
                        run.failedBeforeFinish = TRUE;
                        return 1;
                    }
                    // The earlier output is not on the new medium.
                    job.m_ullOldArchiveSize = 0;
                }
                capacity = CalcVolumeCapacity(bAsksForMedium ? run.nFiles : 0);
                TraceSize("SplitSize", capacity);
                int check = Zip_CheckSplitSize(capacity);
                if (check == 8) {
                    bAsk = bAsksForMedium;
                    continue;
                }
                if (check != 0) {
                    run.failedBeforeFinish = TRUE;
                    return 1;
                }
                break;
            }
        }
        // A stop given while the medium was asked for ends the run here.
        if (m_Notifier.m_evStop.IsSet()) {
            AddLogText(CString(), 0);
            AddLogString(IDS_ABORT_BACKUP, 0);
            run.aborted = TRUE;
            return 1;
        }
        if (bZip && run.discUsed == 0) {
            if (capacity > kZipVolumeCap) {
                run.pending = capacity;
                capacity = kZipVolumeCap;
            } else {
                run.pending = 0;
                run.discWaiting.RemoveAll();
            }
        }
        run.capacity = capacity;

        // Open the volume. Each volume starts its overall progress again; a
        // stop request stays.
        BOOL bStop = m_Notifier.m_evStop.IsSet();
        m_Notifier.Reset(run.totalSize);
        if (bStop)
            m_Notifier.m_evStop.Set();
        EraseRemovableMedia();
        int opened = Zip_OpenCreateZipFile(run.continuing);
        if (opened != 0) {
            Zip_ErrorReport(opened);
            run.failedBeforeFinish = TRUE;
            return 1;
        }
        if (m_RunState.m_bForeignOutput) {
            run.failedBeforeFinish = TRUE;
            return 1;
        }
        OFM_Sync();
        m_DBManager.SetDiskNumber(m_RunState.m_nDiskNumber);
        m_DBManager.SetSessionNumber(m_RunState.m_nSession);
        m_DBManager.SetArchivePath(m_RunState.GetCatalogArchivePath());
        m_ZipArchive.SetVolumeSize(capacity);

        // Store items until the volume is full or every item is stored.
        run.itemsInVolume = 0;
        run.skippedInVolume = 0;
        m_RunState.m_bNextVolume = FALSE;
        const INT_PTR startPos = run.pos;
        const ULONGLONG startSegEnd = run.segEnd;
        run.readAheadPos = run.pos;
        while (run.pos < run.items.GetSize() && !m_RunState.m_bNextVolume && !run.aborted) {
            Backup_ReadAhead(run);
            Backup_StoreItem(run, static_cast<CObjectInfo*>(run.items[run.pos]));
        }
        m_ZipArchive.DropReadAhead();
        if (run.aborted)
            return 1;
        if (run.pos >= run.items.GetSize() || !m_RunState.m_bNextVolume)
            return 0;
        if (run.pos == startPos && run.segEnd == startSegEnd && run.itemsInVolume == 0) {
            // Nothing fits into a volume of this size: asking again would never
            // end. A full medium may be followed by one with room, but not twice.
            if (!run.mediumFull || ++run.emptyFullVolumes > 1) {
                Zip_CloseZipFile();
                AddLogError(39, 1);
                run.failedBeforeFinish = TRUE;
                return 1;
            }
        } else {
            run.emptyFullVolumes = 0;
        }
        run.mediumFull = FALSE;

        // Close the volume and deliver it. A volume that began as a copy of
        // the previous archive now holds the earlier runs' entries, which the
        // catalogue finds under the volume's name from here on.
        if (!Zip_CloseZipFile()) {
            AddLogText("Failed to write the archive file " + m_RunState.m_csWritingPath, 1);
            run.failedBeforeFinish = TRUE;
            return 1;
        }
        if (m_RunState.m_nOpenMode == CBackupRunState::kOpenExisting)
            m_DBManager.RenameArchiveFile(NULL, m_RunState.m_csArchivePath, m_RunState.GetCatalogArchivePath());
        BOOL bSameDisc = FALSE;
        if (media == CProjectData::MEDIA_FTP) {
            int code = Zip_UploadToFTP(m_RunState.m_csWritingPath);
            if (code != 0) {
                m_Notifier.SendNotify(10, 0);
                AddLogError(code, 1);
                run.failedBeforeFinish = TRUE;
                return 1;
            }
        } else if (media == CProjectData::MEDIA_DVDCD) {
            TraceSize("Large Spilt Size:", run.pending);
            TraceSize("Large Spilt Count:", static_cast<ULONGLONG>(run.discWaiting.GetSize()));
            BOOL bNoErase = m_RunState.m_bIncremental && m_RunState.m_nDiskNumber == m_RunState.m_nLastDisk;
            int code = 0;
            if (run.pending > 0) {
                Trace("Add split file");
                run.discWaiting.Add(m_RunState.m_csWritingPath);
                run.discUsed += capacity;
                bSameDisc = TRUE;
            } else {
                run.discWaiting.Add(m_RunState.m_csWritingPath);
                code = Zip_CopyToCD(&run.discWaiting, NULL, FALSE, &run.runNodes, bNoErase);
                run.discWaiting.RemoveAll();
                run.discUsed = 0;
            }
            if (code != 0) {
                AddLogError(code, 1);
                run.failedBeforeFinish = TRUE;
                return 1;
            }
        }
        if (!bSameDisc) {
            ++m_RunState.m_nDiskNumber;
            m_DBManager.IncrementRunCount();
        }
        ++m_RunState.m_nSession;
        m_Notifier.SendNotify(12, m_RunState.m_nSession);
    }
}

void CBackupManager::Backup_ReadAhead(BackupRun& run)
{
    // Only whole small files (but not tiny ones) of a full zip run: an incremental run compares
    // most files with the catalogue and never reads them, and a file that
    // would not fit the volume is stored in pieces.
    CProjectDataManager& job = m_ProjectDataManager;
    if (job.GetCompressionType() != 1 || m_RunState.m_bIncremental || run.continuing)
        return;
    if (run.readAheadPos <= run.pos)
        run.readAheadPos = run.pos;
    const ULONGLONG volumeSize = m_ZipArchive.GetWrittenSize();
    const ULONGLONG reserve = run.overhead * static_cast<ULONGLONG>(run.itemsInVolume + CZipReadAhead::kInFlight);
    while (run.readAheadPos < run.items.GetSize() && m_ZipArchive.CanReadAhead()) {
        CObjectInfo* pItem = static_cast<CObjectInfo*>(run.items[run.readAheadPos]);
        const ULONGLONG size = pItem->GetFileSize();
        const BOOL bFits = !job.m_bNewArchiveEachRun ||
                           volumeSize + reserve + size * CZipReadAhead::kInFlight <= run.capacity;
        if (!bFits)
            return;
        ++run.readAheadPos;
        if (pItem->m_bDuplicate || pItem->m_bCatalogOnly || pItem->m_bDirectory ||
            pItem->m_nItemType == CDataBase::kTypeMainFile || size < CZipReadAhead::kMinSize ||
            size > CZipReadAhead::kMaxSize)
            continue;
        if (!m_ZipArchive.ReadAhead(pItem->m_strSourcePath, job.m_nCompressionLevel))
            return;
    }
}

int CBackupManager::Backup_StoreItem(BackupRun& run, CObjectInfo* pItem)
{
    CProjectDataManager& job = m_ProjectDataManager;
    const BOOL bControl = pItem->m_nItemType == CDataBase::kTypeMainFile;
    const BOOL bZip = job.GetCompressionType() == 1;

    if (bControl && !run.controlSeen) {
        run.controlSeen = TRUE;
        OFM_Unsync();
    } else if (!bControl && run.controlSeen) {
        OFM_Sync();
    }

    if (pItem->m_bDuplicate && !bControl && !run.continuing) {
        ++run.skipped;
        ++run.skippedInVolume;
        ++run.pos;
        ++run.itemsInVolume;
        return 0;
    }
    if (theGlobals.m_Registry.EnableAdvLogging) {
        CString line;
        line.Format("Backup File:%d:%s", static_cast<int>(run.pos), pItem->m_strSourcePath.GetString());
        Trace(line);
    }
    // Only the newest item number is shown: it is not sent for every file.
    if (!bControl && !run.continuing)
        m_Notifier.NoteLatest(4, static_cast<LPARAM>(run.pos - run.skipped + 1));

    const ULONGLONG size = pItem->GetFileSize();
    const LPARAM pathParam = reinterpret_cast<LPARAM>(pItem->m_strSourcePath.GetString());
    if (!bControl && !run.continuing) {
        if (m_RunState.m_bIncremental) {
            BOOL bChanged = TRUE;
            BOOL bFound = FALSE;
            CompareWithCatalogue(pItem, bChanged, bFound);
            if (!bChanged) {
                BOOL bGoOn = m_Notifier.AddProgress(size);
                m_Notifier.NoteFile(3, pItem->m_strSourcePath);
                m_DBManager.SetNodeState(pItem, CCatalogNode::kUnchanged);
                ++run.pos;
                ++run.itemsInVolume;
                if (!bGoOn) {
                    AddLogText(CString(), 0);
                    AddLogString(IDS_ABORT_BACKUP, 0);
                    run.aborted = TRUE;
                }
                return 0;
            }
            m_Notifier.NoteFile(bFound ? 11 : 0, pItem->m_strSourcePath);
        } else {
            m_Notifier.NoteFile(0, pItem->m_strSourcePath);
        }
    }

    if (pItem->m_bCatalogOnly) {
        run.runNodes.Add(m_DBManager.AddNode(pItem, CString(), 0));
        ++run.pos;
        ++run.itemsInVolume;
        return 0;
    }

    const ULONGLONG doneBefore = m_Notifier.m_ullRunDone;
    BOOL bStored = FALSE;
    BOOL bComplete = TRUE;
    CString storedName;
    try {
        if (run.continuing) {
            bStored = (bZip ? Backup_StoreSegment(run, pItem) : Backup_StoreCopySegment(run, pItem)) == 0;
            bComplete = !run.continuing;
        } else {
            const ULONGLONG reserve = run.overhead * static_cast<ULONGLONG>(run.itemsInVolume);
            const ULONGLONG volumeSize = m_ZipArchive.GetWrittenSize();
            if (job.m_bNewArchiveEachRun && bZip && !pItem->m_bDirectory &&
                volumeSize + reserve + size > run.capacity) {
                TraceSize("Zip File size:", volumeSize);
                TraceSize("Next size:", size);
                TraceSize("Central Dir Size", reserve);
                TraceSize("Split Size", run.capacity);
                if (volumeSize + reserve >= run.capacity) {
                    Trace("The Zip size the less the central dir -- Go next disk");
                    m_RunState.m_bNextVolume = TRUE;
                    return 0;
                }
                Trace("Split The file");
                TraceSize("Split1", 0);
                TraceSize("Split2", run.capacity - reserve - volumeSize);
                run.segFileSize = size;
                run.segStart = 0;
                run.segEnd = run.capacity - reserve - volumeSize;
                run.segNumber = 0;
                bStored = Backup_StoreSegment(run, pItem) == 0;
                bComplete = !run.continuing;
            } else if (job.m_bNewArchiveEachRun && !bZip && !pItem->m_bDirectory &&
                       !Backup_CopyFits(run, pItem->m_strSourcePath, size)) {
                if (m_RunState.m_bNextVolume)
                    return 0;
                bStored = Backup_StoreCopySegment(run, pItem) == 0;
                bComplete = !run.continuing;
            } else {
                // Stored under the record's archive path: a name the OEM code
                // page cannot spell lies under its substitute.
                CZipAddNewFileInfo info(pItem->m_strSourcePath, pItem->m_strArchivePath);
                info.m_iComprLevel = job.m_nCompressionLevel;
                if (!job.m_bNewArchiveEachRun && bZip)
                    info.m_iReplaceIndex = m_ZipArchive.FindFile(Backup_EarlierEntryName(pItem));
                if (m_fnBeforeStoreSeam)
                    m_fnBeforeStoreSeam(pItem->m_strSourcePath, -1);
                bStored = m_ZipArchive.AddNewFile(info);
                if (bStored) {
                    // A copied file's own name: the folder it went to is no name of the archive.
                    storedName = bZip ? info.m_szFileNameInZip : FileNamePart(info.m_szStoredPath);
                    CCatalogNode* pNode = m_DBManager.AddNode(pItem, storedName, 0);
                    // What the archive holds, not what the listing saw.
                    if (!pItem->m_bDirectory)
                        pNode->SetFileSize(info.m_uBytesRead);
                    run.runNodes.Add(pNode);
                }
            }
        }
    } catch (CException* e) {
        bStored = FALSE;
        char text[512] = "";
        e->GetErrorMessage(text, sizeof(text));
        CFileException* pFileError = dynamic_cast<CFileException*>(e);
        CZipException* pZipError = dynamic_cast<CZipException*>(e);
        const int fileCause = pFileError != NULL ? pFileError->m_cause : -1;
        const int zipCause = pZipError != NULL ? pZipError->m_iCause : -1;
        const BOOL bStopped = m_Notifier.m_evStop.IsSet();
        e->Delete();
        if (bStopped) {
            AddLogText(CString(), 0);
            AddLogString(IDS_ABORT_BACKUP, 0);
            run.aborted = TRUE;
            return 1;
        }
        if (fileCause == CFileException::diskFull) {
            Trace("Exception: disk full: ask the user for next Disk");
            m_RunState.m_bNextVolume = TRUE;
            run.mediumFull = TRUE;
            return 0;
        }
        CString detail = "Exception occurs...";
        if (zipCause >= 0) {
            CString cause;
            cause.Format(" cause %d: ", zipCause);
            detail += cause;
        }
        detail += text;
        Trace(detail, CLogger::LOG_ERROR);
        AddLogText(text, 1);
        if (fileCause == CFileException::accessDenied || fileCause == CFileException::sharingViolation ||
            fileCause == CFileException::lockViolation)
            m_HtmlReport.AddLink(LoadText(IDS_OPEN_FILES_LINK), kOpenFilesUrl);
    }

    if (!bStored) {
        // A split file ends with its failed piece: the next item is never
        // taken for one of its pieces, and its pieces never enter the catalogue.
        run.EndPieces();
        CString line;
        AfxFormatString1(line, IDS_BACKUP_FILE_ERROR, pItem->m_strSourcePath);
        AddLogText(line + LoadText(IDS_ACCESS_DENIED_SUFFIX), 1);
        m_Notifier.SendNotify(10, pathParam);
        ++m_nFailedItems;
        bComplete = TRUE;
    }

    // The part of the item not yet counted by the archive's progress.
    if (bComplete) {
        const ULONGLONG counted = m_Notifier.m_ullRunDone - doneBefore;
        if (!m_Notifier.AddProgress(size > counted ? size - counted : 0)) {
            AddLogText(CString(), 0);
            AddLogString(IDS_ABORT_BACKUP, 0);
            run.aborted = TRUE;
        }
        ++run.pos;
        ++run.itemsInVolume;
        if (run.itemsInVolume - run.skippedInVolume >= kMaxItemsPerVolume)
            m_RunState.m_bNextVolume = TRUE;
    } else if (m_Notifier.m_evStop.IsSet()) {
        AddLogText(CString(), 0);
        AddLogString(IDS_ABORT_BACKUP, 0);
        run.aborted = TRUE;
    }
    return bStored ? 0 : 1;
}

int CBackupManager::Backup_StoreSegment(BackupRun& run, CObjectInfo* pItem)
{
    CProjectDataManager& job = m_ProjectDataManager;
    const BOOL bFirst = !run.continuing;
    if (!bFirst && run.segParent == NULL)
        return 1;
    if (m_fnBeforeStoreSeam)
        m_fnBeforeStoreSeam(pItem->m_strSourcePath, bFirst ? 0 : run.segNumber + 1);

    CZipFileSegment segment;
    if (!segment.Open(pItem->m_strSourcePath, CFile::modeRead | CFile::shareDenyWrite, false))
        return 1;
    // The file as it is now, not as it was listed: it may have grown or shrunk.
    const ULONGLONG fileSize = segment.GetSourceLength();

    // The piece is worked out apart from the run's state, which moves only
    // once the piece is stored: a piece that meets a full medium or no room
    // is stored again from its own start in the next volume.
    CString name = pItem->m_strArchivePath;
    ULONGLONG start = 0;
    ULONGLONG end = run.segEnd;
    ULONGLONG limit = run.segEnd;
    int number = 0;
    if (!bFirst) {
        start = run.segEnd;
        if (start >= fileSize) {
            // It shrank to what the earlier pieces hold: the file is complete.
            Backup_EnterPieces(run);
            return 0;
        }
        end = start + run.capacity;
        number = run.segNumber + 1;
        CString suffix;
        suffix.Format(".%.3d", number);
        name += suffix;
        const ULONGLONG reserve = run.overhead * static_cast<ULONGLONG>(run.itemsInVolume);
        const ULONGLONG used = reserve + m_ZipArchive.GetWrittenSize();
        limit = run.capacity > used ? run.capacity - used : 0;
    }
    if (end > fileSize)
        end = fileSize;
    if (limit == 0) {
        m_RunState.m_bNextVolume = TRUE;
        return 0;
    }

    // An enciphered piece states its plain length before its data, so it is
    // cut to fit beforehand instead of being stopped by the space limit.
    const BOOL bEnciphered = m_ZipArchive.IsEncryptionOn();
    if (bEnciphered) {
        const ULONGLONG room = limit - limit / 100;
        const ULONGLONG piece = room > kEncipheredPieceOverhead ? room - kEncipheredPieceOverhead : 0;
        if (piece == 0) {
            m_RunState.m_bNextVolume = TRUE;
            return 0;
        }
        if (end - start > piece)
            end = start + piece;
    }

    segment.SetRange(start, end);
    if (!bEnciphered)
        segment.SetSpaceLimit(limit);
    CZipAddNewFileInfo info(&segment, name);
    info.m_iComprLevel = job.m_nCompressionLevel;
    info.m_nBufSize = CZipArchive::zipDefaultBufSize;
    if (!m_ZipArchive.AddNewFile(info))
        return 1;

    const ULONGLONG reached = segment.GetPosition();
    segment.Close();
    const ULONGLONG stored = reached > start ? reached - start : 0;
    if (bFirst) {
        run.EndPieces();
        run.segParent = m_DBManager.MakeNode(pItem, info.m_szFileNameInZip, 0);
        run.segParent->SetFileSize(stored);
    } else {
        CCatalogNode* pPiece = m_DBManager.AddSegmentNode(run.segParent, pItem, info.m_szFileNameInZip, number);
        pPiece->SetFileSize(stored);
    }
    run.segFileSize = fileSize;
    run.segStart = start;
    run.segEnd = reached;
    run.segNumber = number;
    if (reached >= fileSize) {
        Backup_EnterPieces(run);
    } else {
        run.continuing = TRUE;
        m_RunState.m_bNextVolume = TRUE;
    }
    return 0;
}

void CBackupManager::Backup_EnterPieces(BackupRun& run)
{
    // Every piece is stored: only now does the file replace its earlier entry.
    if (run.segParent != NULL) {
        run.runNodes.Add(m_DBManager.EnterNode(run.segParent));
        run.segParent = NULL;
    }
    run.EndPieces();
}

ULONGLONG CBackupManager::Backup_CopyRoom(const BackupRun& run)
{
    // What the volume still takes for stored bytes; the reserve for the
    // catalogue counts only while the volume has more room than that.
    const ULONGLONG free = m_ZipArchive.GetFreeInVolume();
    const ULONGLONG reserve = run.overhead * static_cast<ULONGLONG>(run.nFiles);
    return free > reserve ? free - reserve : free;
}

BOOL CBackupManager::Backup_CopyFits(BackupRun& run, const CString& path, ULONGLONG size)
{
    const ULONGLONG free = m_ZipArchive.GetFreeInVolume();
    const ULONGLONG reserve = run.overhead * static_cast<ULONGLONG>(run.nFiles);
    Trace("Split File:" + path);
    TraceSize("Volume Left:", free);
    TraceSize("File Size :", size);
    TraceSize("File Segment :", reserve);
    if (size <= Backup_CopyRoom(run))
        return TRUE;
    if (free < reserve) {
        Trace("Go for next session");
        m_RunState.m_bNextVolume = TRUE;
        return FALSE;
    }
    TraceSize("Split 1", 0);
    TraceSize("Split 2", free - reserve);
    run.segFileSize = size;
    run.segStart = 0;
    run.segEnd = free - reserve;
    run.segNumber = 0;
    return FALSE;
}

int CBackupManager::Backup_StoreCopySegment(BackupRun& run, CObjectInfo* pItem)
{
    const BOOL bFirst = !run.continuing;
    if (!bFirst && run.segParent == NULL)
        return 1;
    if (m_fnBeforeStoreSeam)
        m_fnBeforeStoreSeam(pItem->m_strSourcePath, bFirst ? 0 : run.segNumber + 1);

    CZipFileSegment segment;
    if (!segment.Open(pItem->m_strSourcePath, CFile::modeRead | CFile::shareDenyWrite, false))
        return 1;
    const ULONGLONG fileSize = segment.GetSourceLength();

    // As for zip pieces, the run's state moves only once the piece is
    // stored. A copied piece takes the room the volume has left, or the
    // rest of the file.
    CString name = pItem->m_strArchivePath;
    ULONGLONG start = 0;
    ULONGLONG end = run.segEnd;
    int number = 0;
    if (!bFirst) {
        start = run.segEnd;
        if (start >= fileSize) {
            Backup_EnterPieces(run);
            return 0;
        }
        const ULONGLONG room = Backup_CopyRoom(run);
        if (room == 0) {
            m_RunState.m_bNextVolume = TRUE;
            return 0;
        }
        end = fileSize - start > room ? start + room : fileSize;
        number = run.segNumber + 1;
        CString suffix;
        suffix.Format(".%.3d", number);
        name += suffix;
    }
    if (end > fileSize)
        end = fileSize;

    segment.SetRange(start, end);
    CString storedPath;
    if (!m_ZipArchive.AddNewStream_NoComp(segment, name, storedPath, m_ProjectDataManager.m_nCompressionLevel,
                                          CZipArchive::zipsmSmartest, CZipArchive::zipDefaultBufSize))
        return 1;
    const ULONGLONG reached = segment.GetPosition();
    segment.Close();
    const ULONGLONG stored = reached > start ? reached - start : 0;

    // The piece lies in the copy under its own name.
    const CString storedName = FileNamePart(storedPath.IsEmpty() ? name : storedPath);
    if (bFirst) {
        run.EndPieces();
        run.segParent = m_DBManager.MakeNode(pItem, storedPath.IsEmpty() ? CString() : storedName, 0);
        run.segParent->SetFileSize(stored);
    } else {
        CCatalogNode* pPiece = m_DBManager.AddSegmentNode(run.segParent, pItem, storedName, number);
        pPiece->SetFileSize(stored);
    }
    run.segFileSize = fileSize;
    run.segStart = start;
    run.segEnd = reached;
    run.segNumber = number;
    if (reached >= fileSize) {
        Backup_EnterPieces(run);
    } else {
        run.continuing = TRUE;
        m_RunState.m_bNextVolume = TRUE;
    }
    return 0;
}

BOOL CBackupManager::Backup_IsForeignOutput(const CString& path)
{
    const BOOL bZip = m_ProjectDataManager.GetCompressionType() == 1;
    if (!PathExists(path))
        return FALSE;
    if (!bZip) {
        // A folder of ours holds the trailer file; an empty one is free.
        if (!IsFolder(path))
            return TRUE;
        if (PathExists(path + "\\" + m_ProjectDataManager.GetMainFileName()))
            return FALSE;
        CStringArray entries;
        theGlobals.ListFolder(entries, path, "*.*", TRUE);
        CStringArray folders;
        theGlobals.ListFolder(folders, path, "*.*", FALSE);
        return entries.GetSize() + folders.GetSize() > 0;
    }
    if (IsFolder(path))
        return TRUE;
    CZipArchive probe;
    try {
        probe.Open(path, CZipArchive::zipOpenReadOnly, 0);
        probe.Close();
        return FALSE;
    } catch (CZipException* e) {
        e->Delete();
        return TRUE;
    } catch (CException* e) {
        // Unreadable now is not proof of another kind of file.
        e->Delete();
        return FALSE;
    }
}

int CBackupManager::Zip_OpenCreateZipFile(BOOL bContinuing)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Zip_OpenCreateZipFile");
    CProjectDataManager& job = m_ProjectDataManager;
    const int media = job.GetMediaType();
    const BOOL bZip = job.GetCompressionType() == 1;
    const BOOL bWriteOnceDisc = media == CProjectData::MEDIA_DVDCD && !job.m_bDiscPacketWriting;
    const BOOL bSessionJob = job.m_nBackupType == 1 || job.m_nBackupType == 2;

    // 1. The archive of the run. An existing one stays where it is until the
    // new one is finished.
    CString archive;
    m_RunState.m_bWorkFolder = FALSE;
    if (bWriteOnceDisc) {
        m_RunState.m_bWorkFolder = TRUE;
        archive = bContinuing ? job.BuildJobOutputFilePath() : job.GetRunOutputFilePath(FALSE);
    } else if (media == CProjectData::MEDIA_TAPE) {
        m_RunState.m_bWorkFolder = TRUE;
        archive = job.BuildJobOutputFilePath();
    } else if (job.m_bNewArchiveEachRun) {
        archive = bContinuing ? job.GetJobOutputFilePath() : job.GetRunOutputFilePath(FALSE);
    } else {
        archive = job.GetJobOutputFilePath();
    }
    if (!bContinuing && !m_RunState.m_bWorkFolder && Backup_IsForeignOutput(archive)) {
        CString text;
        AfxFormatString1(text, IDS_OUTPUT_NOT_ARCHIVE, archive);
        AddLogText(text, 1);
        m_RunState.m_bForeignOutput = TRUE;
        return 0;
    }

    // In a folder, or on the one disk a run writes to, the run writes only
    // names that are free and replaces the previous archive once its own is
    // finished. An erased disk, or a run over several disks, writes in place.
    const BOOL bOneDisk = media == CProjectData::MEDIA_REMOVABLE && !job.m_bRemovableErase &&
                          !m_RunState.m_bSpansMedia;
    const BOOL bStaged = !m_RunState.m_bWorkFolder &&
                         (media == CProjectData::MEDIA_LOCALLAN || media == CProjectData::MEDIA_FTP || bOneDisk);
    const BOOL bFirstVolume = m_RunState.m_arrWrittenFiles.GetSize() == 0;
    if (bStaged && bZip && bFirstVolume && !m_RunState.m_bIncremental)
        Backup_NotePreviousSet(archive);

    // 2. The name of the volume.
    CString name;
    if (bZip) {
        CString base = archive;
        if (m_RunState.m_bWorkFolder)
            base = theGlobals.CreateTempFolder(job.GetWorkFolder()) + "\\" + FileNamePart(archive);
        name = VolumeName(base, m_RunState.m_nSession);
        if (!m_RunState.m_bWorkFolder) {
            while (PathExists(name)) {
                if (!m_RunState.m_bIncremental && !bStaged) {
                    DeleteFileForce(name, TRUE);
                    break;
                }
                ++m_RunState.m_nSession;
                Trace("File Exists:" + name);
                CString line;
                line.Format("Increase session number to : %d", m_RunState.m_nSession);
                Trace(line);
                name = VolumeName(base, m_RunState.m_nSession);
            }
            CString folder = FolderPart(name);
            if (!folder.IsEmpty())
                CreateFolder(folder);
        }
    } else {
        name = archive;
        if (bStaged) {
            // Every volume of the run goes into one new folder beside the
            // previous copy, which it replaces once its "Main" file is in it.
            if (m_RunState.m_csCopyStaging.IsEmpty()) {
                CString staging = archive + ".partial";
                for (int n = 1; PathExists(staging); ++n)
                    staging.Format("%s.partial%d", archive.GetString(), n);
                m_RunState.m_csCopyStaging = staging;
            }
            name = m_RunState.m_csCopyStaging;
        }
        if (!bWriteOnceDisc && media != CProjectData::MEDIA_TAPE)
            CreateFolder(name);
        m_ZipArchive.SetVolumeSpaceCheck(bWriteOnceDisc || media == CProjectData::MEDIA_TAPE ? 1 : 0);
    }

    // 3.
    Trace("Backup Session File" + name);
    m_RunState.m_csWritingPath = name;
    m_RunState.m_csArchivePath = archive;

    // 4. A session added to the existing archive is written into a copy of
    // it, which replaces the archive only once it is finished. Only the
    // run's first volume is that copy: later ones start empty.
    m_RunState.m_nOpenMode = CBackupRunState::kOpenCreate;
    if (bZip && !job.m_bNewArchiveEachRun && bSessionJob && !bContinuing && bFirstVolume && PathExists(archive)) {
        if (!::CopyFileA(archive, name, FALSE)) {
            AddLogError(11, 1);
            return 0;
        }
        m_RunState.m_nOpenMode = CBackupRunState::kOpenExisting;
    }
    m_ZipArchive.SetAdvanced(1000000, 65536, 32768);
    // The setting only lowers the number of workers: never more than one per processor.
    const int threads = theGlobals.m_Registry.DeflateThreads;
    m_ZipArchive.SetDeflateThreads(threads > 0 ? std::min(threads, CZipDeflatePool::DefaultThreads()) : 0);

    // 5. Open it. Failures other than a refused password leave it closed:
    // the files then fail one by one.
    try {
        RunStep("volume", name);
        if (bZip)
            m_ZipArchive.Open(name, m_RunState.m_nOpenMode, m_ullVolumeCapacity);
        else
            m_ZipArchive.Open_NoComp(name, m_RunState.m_nOpenMode, m_ullVolumeCapacity);
        m_RunState.m_arrWrittenFiles.Add(name);
    } catch (CException* e) {
        char text[512] = "";
        e->GetErrorMessage(text, sizeof(text));
        CZipException* pZipError = dynamic_cast<CZipException*>(e);
        const BOOL bNotZip = pZipError != NULL && (pZipError->m_iCause == CZipException::cdirNotFound ||
                                                    pZipError->m_iCause == CZipException::badZipFile);
        e->Delete();
        Trace(CString("Exception: ") + text, CLogger::LOG_ERROR);
        if (bNotZip && m_RunState.m_nOpenMode == CBackupRunState::kOpenExisting)
            ::DeleteFileA(name);  // our copy, never the user's file
    }

    // 6. Security.
    CString password = job.GetPassword();
    if (job.m_nSecurity == 1 && !password.IsEmpty()) {
        if (!m_ZipArchive.SetPassword(password)) {
            AddLogString(IDS_SET_PASSWORD_FAILED, 1);
            return 24;
        }
    } else if (job.m_nSecurity == 2 && !password.IsEmpty()) {
        m_ZipArchive.SetEncryption(true, password, job.GetWorkFolder(), job.GetAESKeySize());
    }
    return 0;
}

int CBackupManager::Zip_FinalizeBackup(CObArray* pRunNodes)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Zip_FinalizeBackup");
    CProjectDataManager& job = m_ProjectDataManager;
    OFM_Unsync();
    if (job.GetCompressionType() != 1) {
        // The copy is complete only with its "Main" file: that goes in first,
        // then the copy takes the place of the previous one.
        CString& written = m_RunState.m_csWritingPath;
        const CString& target = m_RunState.m_csArchivePath;
        CString mainFile = job.GetWorkFilePath(job.GetMainFileName());
        ::DeleteFileA(mainFile);
        int result = Zip_EndofFileWrite(mainFile, CFile::modeCreate | CFile::modeWrite);
        if (result == 0)
            result = Zip_AddFile(mainFile, written, pRunNodes);
        if (result != 0)
            return result;
        RunStep("replace", written);
        if (written.CompareNoCase(target) != 0 && !Backup_ReplaceCopyFolder(written, target)) {
            AddLogText("Failed to Rename zip file", 1);
            return 10;
        }
        written = target;
        m_csWrittenArchivePath = target;
        return 0;
    }

    CString& written = m_RunState.m_csWritingPath;
    RunStep("trailer", written);
    int result = Zip_EndofFileWrite(written, CFile::modeReadWrite);
    if (result != 0)
        return result;
    const BOOL bWriteOnceDisc = job.GetMediaType() == CProjectData::MEDIA_DVDCD && !job.m_bDiscPacketWriting;
    CString target = m_RunState.m_csArchivePath;
    if (bWriteOnceDisc)
        target = FolderPart(written) + "\\" + FileNamePart(target);
    if (written.CompareNoCase(target) != 0) {
        // The previous archive is replaced only now, by the finished one.
        RunStep("replace", written);
        if (!::MoveFileExA(written, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
            AddLogText("Failed to Rename zip file", 1);
            return 10;
        }
        for (INT_PTR i = 0; i < m_RunState.m_arrWrittenFiles.GetSize(); ++i) {
            if (m_RunState.m_arrWrittenFiles[i].CompareNoCase(written) == 0)
                m_RunState.m_arrWrittenFiles[i] = target;
        }
        written = target;
    }
    m_csWrittenArchivePath = target;
    m_arrWrittenVolumes.RemoveAll();
    for (INT_PTR i = 0; i < m_RunState.m_arrWrittenFiles.GetSize(); ++i) {
        if (m_RunState.m_arrWrittenFiles[i].CompareNoCase(target) != 0)
            m_arrWrittenVolumes.Add(m_RunState.m_arrWrittenFiles[i]);
    }
    Backup_RemovePreviousSet();
    return 0;
}

void CBackupManager::Backup_NotePreviousSet(const CString& archive)
{
    // The catalogue copy of the job's last run names the volumes of its
    // archive; only they are ever removed for this one, never a file that
    // merely carries a volume's name.
    m_RunState.m_arrPreviousSet.RemoveAll();
    // Which disk held which volume of a set on removable disks is not
    // known: there only the archive itself is replaced.
    if (m_ProjectDataManager.GetMediaType() == CProjectData::MEDIA_REMOVABLE)
        return;
    CString copyPath = m_ProjectDataManager.GetCatalogueCopyPath(TRUE);
    if (copyPath.IsEmpty() || !PathExists(copyPath))
        return;
    CDBManager previous;
    if (!previous.Open(copyPath, FALSE) || previous.GetArchivePath().CompareNoCase(archive) != 0)
        return;
    const CString folder = FolderPart(archive);
    auto note = [&](const CCatalogNode* pNode) {
        if (pNode == NULL || pNode->m_csArchiveFile.IsEmpty())
            return;
        const CString path = folder + "\\" + pNode->m_csArchiveFile;
        if (path.CompareNoCase(archive) == 0)
            return;
        for (INT_PTR i = 0; i < m_RunState.m_arrPreviousSet.GetSize(); ++i) {
            if (m_RunState.m_arrPreviousSet[i].CompareNoCase(path) == 0)
                return;
        }
        m_RunState.m_arrPreviousSet.Add(path);
    };
    for (int i = 0; i < previous.GetNodeCount(); ++i) {
        const CCatalogNode* pNode = previous.GetNode(i);
        note(pNode);
        for (INT_PTR j = 0; pNode != NULL && j < pNode->m_Segments.GetSize(); ++j)
            note(pNode->m_Segments.GetNode(j));
    }
}

BOOL CBackupManager::Backup_LeaveMedium()
{
    // The run goes on to another disk: what it wrote on this one takes its
    // place now, as the set's first part. Files of the previous set on other
    // disks are not this run's to remove.
    m_RunState.m_bSpansMedia = TRUE;
    m_RunState.m_arrPreviousSet.RemoveAll();
    CString& staging = m_RunState.m_csCopyStaging;
    if (staging.IsEmpty())
        return TRUE;
    const CString target = m_RunState.m_csArchivePath;
    if (!Backup_ReplaceCopyFolder(staging, target)) {
        AddLogText("Failed to Rename zip file", 1);
        return FALSE;
    }
    for (INT_PTR i = 0; i < m_RunState.m_arrWrittenFiles.GetSize(); ++i) {
        if (m_RunState.m_arrWrittenFiles[i].CompareNoCase(staging) == 0)
            m_RunState.m_arrWrittenFiles[i] = target;
    }
    staging.Empty();
    return TRUE;
}

void CBackupManager::Backup_RemovePreviousSet()
{
    // The finished archive has taken the previous one's name: the rest of
    // the previous set goes, unless this run wrote a file of the same name.
    for (INT_PTR i = 0; i < m_RunState.m_arrPreviousSet.GetSize(); ++i) {
        const CString& file = m_RunState.m_arrPreviousSet[i];
        BOOL bOurs = FALSE;
        for (INT_PTR j = 0; j < m_RunState.m_arrWrittenFiles.GetSize() && !bOurs; ++j)
            bOurs = m_RunState.m_arrWrittenFiles[j].CompareNoCase(file) == 0;
        if (!bOurs && PathExists(file) && !::DeleteFileA(file))
            Trace("Failed to remove a volume of the previous archive: " + file, CLogger::LOG_ERROR);
    }
    m_RunState.m_arrPreviousSet.RemoveAll();
}

BOOL CBackupManager::Backup_ReplaceCopyFolder(const CString& written, const CString& target)
{
    // The previous copy steps aside first, under a name nobody uses, so that
    // it can come back when the new one cannot take its name.
    CString aside;
    if (PathExists(target)) {
        aside = target + ".old";
        for (int n = 1; PathExists(aside); ++n)
            aside.Format("%s.old%d", target.GetString(), n);
        if (!::MoveFileExA(target, aside, 0))
            return FALSE;
    }
    if (!::MoveFileExA(written, target, 0)) {
        if (!aside.IsEmpty())
            ::MoveFileExA(aside, target, 0);
        return FALSE;
    }
    if (!aside.IsEmpty()) {
        theGlobals.DeleteFolderContents(aside, TRUE, TRUE);
        ::RemoveDirectoryA(aside);
    }
    return TRUE;
}

void CBackupManager::Backup_DiscardPartial()
{
    // Files of a run that did not finish are no archive: they go (they all
    // carry names that were free), and the previous archive stays as it was.
    const BOOL bZip = m_ProjectDataManager.GetCompressionType() == 1;
    for (INT_PTR i = 0; i < m_RunState.m_arrWrittenFiles.GetSize(); ++i) {
        const CString& file = m_RunState.m_arrWrittenFiles[i];
        if (file.CompareNoCase(m_RunState.m_csArchivePath) == 0 || !PathExists(file))
            continue;
        if (bZip) {
            ::DeleteFileA(file);
        } else {
            theGlobals.DeleteFolderContents(file, TRUE, TRUE);
            ::RemoveDirectoryA(file);
        }
    }
    m_RunState.m_arrPreviousSet.RemoveAll();
    m_DBManager.CommitJobFolderCopy(FALSE);
}

int CBackupManager::Zip_AddFile(CString source, CString targetFolder, CObArray* pRunNodes)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Zip_AddFile");
    CProjectDataManager& job = m_ProjectDataManager;
    if (targetFolder.IsEmpty())
        targetFolder = job.GetJobOutputFilePath();
    const int media = job.GetMediaType();
    Trace("Source File" + source);
    Trace("Target File" + targetFolder);
    TraceSize("MediaType", static_cast<ULONGLONG>(media));
    if (media == CProjectData::MEDIA_LOCALLAN || media == CProjectData::MEDIA_REMOVABLE ||
        media == CProjectData::MEDIA_FTP) {
        CString target = targetFolder + "\\" + FileNamePart(source);
        if (!::CopyFileA(source, target, FALSE)) {
            Zip_ErrorReport(22);
            return 22;
        }
        m_DBManager.AddFileNode(target, CDataBase::kTypeMainFile, FileNamePart(target), CString());
        return 0;
    }
    CCatalogNode* pNode = m_DBManager.AddFileNode(source, CDataBase::kTypeMainFile, FileNamePart(source), CString());
    if (pRunNodes != NULL)
        pRunNodes->Add(pNode);
    return 0;
}

CString CBackupManager::Backup_EarlierEntryName(CObjectInfo* pItem)
{
    // A substitute name is new in every run: the entry a changed file
    // replaces is the one its catalogue node names.
    const CCatalogNode* pNode = m_DBManager.FindNode(pItem->GetArchivePath());
    return pNode != NULL ? Zip_LookupName(pNode->m_csEntryName) : pItem->m_strArchivePath;
}

int CBackupManager::CompareWithCatalogue(CObjectInfo* pItem, BOOL& bChanged, BOOL& bFound)
{
    int index = -1;
    CString archiveFile;
    if (m_DBManager.FindNodeIndex(pItem->GetArchivePath(), index, archiveFile) != 0) {
        bFound = FALSE;
        bChanged = TRUE;
        return 0;
    }
    bFound = TRUE;
    const CCatalogNode* pNode = m_DBManager.GetNode(index);
    bChanged = pNode == NULL || pNode->m_dwLastWriteTime != pItem->m_tLastWrite ||
               pNode->GetStoredLength() != pItem->GetFileSize();
    return 0;
}

int CBackupManager::Zip_CopyToCD(CStringArray* pFiles, CString* pBasePath, BOOL bLastDisc, CObArray* pNodes,
                                 BOOL bNoErase)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Zip_CopyToCD");
    CProjectDataManager& job = m_ProjectDataManager;
    // Packet writing put the archive on the disc already.
    if (job.m_bDiscPacketWriting)
        return 0;
    const INT_PTR unitIndex = job.m_nDiscUnitIndex;
    if (unitIndex < 0 || unitIndex >= m_arrCDUnits.GetSize()) {
        AddLogString(IDS_CD_NO_RECORDER, 1);
        return 46;
    }

    OFM_Unsync();
    CDlg_CDCopy_Rodod dialog(NULL);
    if (job.m_bSelfExtracting && bLastDisc) {
        CString stub;
        if (CreateEXEFile_Extract(stub, CString())) {
            dialog.m_bAddExtractor = TRUE;
            dialog.m_csExtractorPath = stub;
        }
    }
    OFM_Sync();

    // A plain copy writes the nodes of this disc only; earlier discs of the
    // run hold the others.
    CObArray discNodes;
    if (job.GetCompressionType() == 1) {
        dialog.m_pFileList = pFiles;
        if (pBasePath != NULL)
            dialog.m_csBasePath = *pBasePath;
        dialog.SetSourcePath(CString());
    } else {
        if (pNodes != NULL) {
            for (INT_PTR i = 0; i < pNodes->GetSize(); ++i) {
                CCatalogNode* pNode = static_cast<CCatalogNode*>(pNodes->GetAt(i));
                if (pNode != NULL && pNode->m_dwDisk == static_cast<DWORD>(m_RunState.m_nDiskNumber))
                    discNodes.Add(pNode);
            }
        }
        dialog.m_pCatalogNodes = &discNodes;
        dialog.SetSourcePath(m_RunState.m_csArchivePath);
    }
    CDiscUnitInfo unit(*m_arrCDUnits[unitIndex]);
    dialog.m_pUnit = &unit;
    dialog.m_bReloadAfterWrite = bLastDisc;
    dialog.m_bNoErase = bNoErase;
    const INT_PTR answer = dialog.DoModal();
    RestoreNotifyWindow();
    return answer == IDOK ? 0 : 46;
}

void CBackupManager::RestoreNotifyWindow()
{
    m_Notifier.SetWindow(m_RunState.m_hNotifyWnd);
}
