// Extraction of one stored object: the volume that holds it, the entry (or
// the plain copy's file), the pieces of a split file, its attributes.
#include "CBackupManager.h"

#include "CGlobals.h"
#include "CKException.h"
#include "CLogger.h"
#include "CObjectInfo.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "SafeNames.h"

#include <vector>

namespace {

const DWORD kBufferSize = 65536;
const WORD kNoIndex = 65535;  // plain copy: the stored file is named, not indexed
const char kPartSuffix[] = ".qxpart";

const int kWrongPassword = 12;
const int kExtractError = 13;
const int kEmptyName = 19;
const int kCatalogueUnavailable = 20;
const int kNotInArchive = 27;
const int kExtractFailed = 43;

void LogLine(int level, const CString& text)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(level, text);
}

// A file beside the target under a name that nothing has yet, made new and
// open for writing, renaming and its attributes: a file of the user's that
// happens to carry the part suffix is never written over or removed. Creating
// it asks the folder once where a look followed by a create would ask twice
// (a name that is not there is the slow question). INVALID_HANDLE_VALUE when
// the folder refuses it; name is then the name that was refused.
HANDLE OpenPart(const CString& folder, const CString& fileName, CString& name)
{
    name = fileName + kPartSuffix;
    bool madeFolder = false;
    for (int n = 1;;) {
        HANDLE h = ::CreateFileA(folder + "\\" + name, GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                                 NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
        if (h != INVALID_HANDLE_VALUE)
            return h;
        const DWORD error = ::GetLastError();
        if (error == ERROR_PATH_NOT_FOUND && !madeFolder) {
            madeFolder = true;
            CZipArchive::CreateFolders(folder);
            continue;
        }
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS && !PathExists(folder + "\\" + name))
            return INVALID_HANDLE_VALUE;
        name.Format("%s.%d%s", fileName.GetString(), n++, kPartSuffix);
    }
}

// The same name for a write that opens the file itself. A folder entry's
// name is only looked for, since the extraction makes a folder of it; a
// file's that cannot be created is still given (no folder yet, no right to
// create): the extraction meets the same and reports it.
CString FreePartName(const CString& folder, const CString& fileName, bool bFile)
{
    CString name;
    if (bFile) {
        HANDLE h = OpenPart(folder, fileName, name);
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
        return name;
    }
    name = fileName + kPartSuffix;
    for (int n = 1; PathExists(folder + "\\" + name); ++n)
        name.Format("%s.%d%s", fileName.GetString(), n, kPartSuffix);
    return name;
}

// The written file takes the target's name, over what is there; a read-only
// file there is only looked for when the move is refused.
BOOL MoveIntoPlace(const CString& writePath, const CString& finalPath)
{
    BOOL moved = ::MoveFileExA(writePath, finalPath, MOVEFILE_REPLACE_EXISTING);
    if (!moved) {
        const DWORD existing = ::GetFileAttributesA(finalPath);
        if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY) &&
            !(existing & FILE_ATTRIBUTE_DIRECTORY)) {
            ::SetFileAttributesA(finalPath, existing & ~FILE_ATTRIBUTE_READONLY);
            moved = ::MoveFileExA(writePath, finalPath, MOVEFILE_REPLACE_EXISTING);
            if (!moved)
                ::SetFileAttributesA(finalPath, existing);
        }
    }
    return moved;
}

// The rename of a file through the handle that wrote it, over what is there
// unless told not to: the folder is not asked for the file's name again.
BOOL MoveOpenFile(HANDLE hFile, const CString& finalPath, BOOL bReplace)
{
    const int chars = ::MultiByteToWideChar(CP_ACP, 0, finalPath, -1, NULL, 0);
    if (chars <= 1)
        return FALSE;
    std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + chars * sizeof(WCHAR));
    FILE_RENAME_INFO* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = bReplace;
    info->RootDirectory = NULL;
    info->FileNameLength = static_cast<DWORD>((chars - 1) * sizeof(WCHAR));
    ::MultiByteToWideChar(CP_ACP, 0, finalPath, -1, info->FileName, chars);
    return ::SetFileInformationByHandle(hFile, FileRenameInfo, info, static_cast<DWORD>(buffer.size()));
}

// The part this extraction wrote, when it failed.
void DropPart(const CString& path)
{
    DWORD attributes = ::GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    ::DeleteFileA(path);
}

void LogSeparator()
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->WriteSeparator();
}

}  // namespace

BOOL CBackupManager::IsNameInsideFolder(CString name)
{
    return IsSafeRelativeName(name);
}

int CBackupManager::Zip_Extract(CString& outPath, CString name, CString folder, BOOL bUseCatalogue,
                                BOOL bTargetIsFile, LPCSTR pszNewName, CObjectInfo* pObject)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Zip_Extract");
    int code;
    CString errorText;
    if (m_fnExtractSeam)
        code = m_fnExtractSeam(outPath, name, folder);
    else
        code = Zip_ExtractObject(outPath, name, folder, bUseCatalogue, bTargetIsFile, pszNewName, pObject, errorText);
    if (code != 0) {
        m_nLastError = code;
        m_strLastError = errorText.IsEmpty() ? LoadErrorString(code) : errorText;
    }
    m_ZipArchive.SetAppendOnExtract(FALSE);
    return code;
}

CString CBackupManager::Zip_LookupName(const CString& stored)
{
    // The archive adds the suffix of enciphered entries itself; a catalogue
    // that recorded the name with it must not have it added twice.
    CString suffix = m_ZipArchive.GetEncryptedSuffix();
    if (m_ZipArchive.IsEncryptionOn() && !suffix.IsEmpty() && stored.GetLength() > suffix.GetLength() &&
        stored.Right(suffix.GetLength()).CompareNoCase(suffix) == 0)
        return stored.Left(stored.GetLength() - suffix.GetLength());
    return stored;
}

int CBackupManager::Zip_ExtractObject(CString& outPath, const CString& name, CString target, BOOL bUseCatalogue,
                                      BOOL bTargetIsFile, LPCSTR pszNewName, CObjectInfo* pObject,
                                      CString& errorText)
{
    if (Zip_IsClosed()) {
        LogSeparator();
        LogLine(CLogger::LOG_ERROR, "Zip is not opened");
        return kExtractError;
    }
    if (name.IsEmpty())
        return Zip_ErrorReport(kEmptyName);
    if (theGlobals.m_bVerboseLog) {
        LogSeparator();
        LogLine(CLogger::LOG_INFO, "Backup File: " + m_ArchiveState.m_csArchivePath);
        LogLine(CLogger::LOG_INFO, "Extract to: " + target);
        LogLine(CLogger::LOG_INFO, "File: " + name);
        LogSeparator();
    }

    const CString givenTarget = target;
    if (bUseCatalogue) {
        if (!m_DBManager.HasPathMap()) {
            if (m_ArchiveState.m_bCatalogueLoadFailed)
                return kCatalogueUnavailable;
            int code = R_LoadDBFile();
            if (code != 0) {
                m_ArchiveState.m_bCatalogueLoadFailed = TRUE;
                return code;
            }
        }
        int code = R_LocateFileAndOpenZip(name, TRUE);
        if (code != 0)
            return code;
    }
    if (target.IsEmpty())
        target = m_ProjectDataManager.GetWorkFolder();
    if (bTargetIsFile)
        target = FolderPart(target);
    target.TrimRight('\\');

    CCatalogNode* pNode = bUseCatalogue ? m_DBManager.FindNode(name) : NULL;
    const CString stored = pNode != NULL ? pNode->m_csEntryName : name;
    const bool pieces = pNode != NULL && pNode->m_Segments.GetSize() > 0;
    const ULONGLONG size = pNode != NULL ? pNode->GetFileSize() : 0;
    // The archive layer takes 32 bits: without them the entry's own header decides.
    const DWORD plainLength = pieces || size > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(size);

    CString givenName = pszNewName != NULL && *pszNewName != '\0' ? CString(pszNewName) : name;
    givenName.Replace('/', '\\');
    const CString fileName = FileNamePart(givenName);
    const bool copyMode = m_ArchiveState.m_byRestoreMode == CArchiveState::kCopy;
    if (!IsNameInsideFolder(name) || !IsNameInsideFolder(stored) || !IsNameInsideFolder(fileName)) {
        AddLogText("Refused a name that leaves the destination folder: " + name, 1);
        return kExtractFailed;
    }
    const CString finalPath = target + "\\" + fileName;

    if (m_ZipArchive.GetMode() == CZipArchiveEx::modeZip && m_ZipArchive.GetAppendOnExtract() == FALSE &&
        pNode != NULL && !pNode->m_dwDirectory && !pieces && pObject != NULL && theGlobals.m_Registry.R_Attrib)
        return ExtractInPlace(name, stored, target, fileName, plainLength, *pNode, *pObject, outPath, errorText);

    // The file is written under a name of its own and takes the target's name
    // only once it is whole and checked: a failed, stopped or refused
    // extraction leaves what was there. A piece being appended goes straight
    // to the file it belongs to.
    const bool appending = m_ZipArchive.GetAppendOnExtract() != FALSE;
    const bool knownFile = pNode != NULL && !pNode->m_dwDirectory;
    const CString writeName = appending ? fileName : FreePartName(target, fileName, knownFile);
    const CString writePath = target + "\\" + writeName;
    auto fail = [&](int code) {
        if (!appending)
            DropPart(writePath);
        return code;
    };

    // The file takes the catalogue's time through the handle that writes it:
    // stamping it afterwards would open it once more.
    const bool stampNow = !copyMode && !appending && pObject != NULL && theGlobals.m_Registry.R_Attrib;
    if (stampNow && pObject->m_tLastWrite > 0)
        m_ZipArchive.SetNextExtractTime(static_cast<time_t>(pObject->m_tLastWrite));
    int code = copyMode ? ExtractStoredCopy(stored, target, writeName, plainLength)
                        : ExtractStoredEntry(stored, target, writeName, plainLength, errorText);
    m_ZipArchive.SetNextExtractTime(0);
    // A file of the backup asked for by name alone (a handler's list) may lie
    // in another volume than the one open: the loaded catalogue knows which.
    if (code == kNotInArchive && !bUseCatalogue && !appending && m_DBManager.HasPathMap() &&
        m_DBManager.FindNode(name) != NULL) {
        fail(0);
        return Zip_ExtractObject(outPath, name, givenTarget, TRUE, bTargetIsFile, pszNewName, pObject, errorText);
    }
    if (code != 0)
        return fail(code);

    if (pieces) {
        for (INT_PTR i = 0; i < pNode->m_Segments.GetSize(); i++) {
            CCatalogNode* pPiece = pNode->m_Segments.GetNode(i);
            const CString current = m_ArchiveState.m_csCurrentVolume;
            const bool missing = copyMode && !PathExists(current + "\\" + pPiece->m_csEntryName);
            if (pPiece->m_csArchiveFile.CompareNoCase(FileNamePart(current)) != 0 || missing) {
                code = R_ReOpenFile(FolderPart(current) + "\\" + pPiece->m_csArchiveFile, pPiece);
                if (code != 0)
                    return fail(code);
            }
            m_ZipArchive.SetAppendOnExtract(TRUE);
            CString scratch;
            const int pieceCode = Zip_Extract(scratch, pPiece->m_csEntryName, target, FALSE, FALSE, writeName, NULL);
            m_ZipArchive.SetAppendOnExtract(FALSE);
            if (pieceCode != 0)
                return fail(kExtractError);
        }
    }

    if (!appending) {
        DWORD written = ::GetFileAttributesA(writePath);
        if (written != INVALID_FILE_ATTRIBUTES && (written & FILE_ATTRIBUTE_DIRECTORY)) {
            // A folder entry: the folder itself is what is wanted.
            ::RemoveDirectoryA(writePath);
            if (!CreateFolder(finalPath) && !PathExists(finalPath))
                return fail(kExtractError);
        } else {
            // The bytes the backup stored, all pieces together, and no others.
            if (pNode != NULL && !pNode->m_dwDirectory) {
                const __int64 length = theGlobals.GetFileSize(writePath);
                if (length < 0 || static_cast<ULONGLONG>(length) != pNode->GetStoredLength()) {
                    CString line;
                    line.Format("The restored file has %I64d bytes instead of %I64u: %s", length,
                                pNode->GetStoredLength(), name.GetString());
                    AddLogText(line, 1);
                    return fail(kExtractError);
                }
            }
            if (m_bWriteNewOnly) {
                if (!::MoveFileExA(writePath, finalPath, 0))
                    return fail(kTargetInTheWay);
            } else if (!MoveIntoPlace(writePath, finalPath)) {
                AddLogText("Failed to move the restored file into place: " + finalPath, 1);
                return fail(kExtractError);
            }
        }
    }

    outPath = finalPath;
    if (!m_ZipArchive.GetAppendOnExtract() && pObject != NULL && theGlobals.m_Registry.R_Attrib)
        pObject->ApplyFileAttributes(outPath);
    m_ZipArchive.SetAppendOnExtract(FALSE);
    return 0;
}

// The usual file of a restore, one entry into a new file: one handle claims
// the part name, takes the data and the time, is checked and moves into
// place. Until the move the user's file is as it was, and
// a failure removes the part.
int CBackupManager::ExtractInPlace(const CString& name, const CString& stored, const CString& target,
                                   const CString& fileName, DWORD plainLength, const CCatalogNode& node,
                                   CObjectInfo& object, CString& outPath, CString& errorText)
{
    CString writeName;
    HANDLE hPart = OpenPart(target, fileName, writeName);
    const CString writePath = target + "\\" + writeName;
    if (hPart == INVALID_HANDLE_VALUE) {
        LogLine(CLogger::LOG_ERROR, "Cannot create " + writePath);
        return kExtractFailed;
    }
    auto fail = [&](int code) {
        if (hPart != INVALID_HANDLE_VALUE)
            ::CloseHandle(hPart);
        DropPart(writePath);
        return code;
    };
    if (object.m_tLastWrite > 0)
        m_ZipArchive.SetNextExtractTime(static_cast<time_t>(object.m_tLastWrite));
    DWORD entryAttributes = 0;
    int code = ExtractStoredEntry(stored, target, writeName, plainLength, errorText, hPart, &entryAttributes);
    m_ZipArchive.SetNextExtractTime(0);
    if (code != 0)
        return fail(code);
    // The bytes the backup stored, and no others.
    LARGE_INTEGER length = {};
    if (!::GetFileSizeEx(hPart, &length) || static_cast<ULONGLONG>(length.QuadPart) != node.GetStoredLength()) {
        CString line;
        line.Format("The restored file has %I64d bytes instead of %I64u: %s", length.QuadPart, node.GetStoredLength(),
                    name.GetString());
        AddLogText(line, 1);
        return fail(kExtractError);
    }
    const CString finalPath = target + "\\" + fileName;
    const BOOL moved = MoveOpenFile(hPart, finalPath, !m_bWriteNewOnly);
    if (!moved && m_bWriteNewOnly)
        return fail(kTargetInTheWay);
    // The catalogue's attributes, else the entry's, as for a file extracted
    // by name; the handle tells whether the new file has them already (it
    // mostly has), where a look by name would search the folder again.
    const DWORD wanted = object.m_dwAttributes != 0 ? object.m_dwAttributes : entryAttributes;
    FILE_BASIC_INFO now = {};
    const bool known = moved && ::GetFileInformationByHandleEx(hPart, FileBasicInfo, &now, sizeof(now));
    ::CloseHandle(hPart);
    hPart = INVALID_HANDLE_VALUE;
    // Refused through the handle (a read-only file in the way, say): by name.
    if (!moved && !MoveIntoPlace(writePath, finalPath)) {
        AddLogText("Failed to move the restored file into place: " + finalPath, 1);
        return fail(kExtractError);
    }
    if (!known) {
        if (entryAttributes != 0 && ::GetFileAttributesA(finalPath) != entryAttributes)
            ::SetFileAttributesA(finalPath, entryAttributes);
        object.ApplyFileAttributes(finalPath);
    } else if (wanted != 0 && now.FileAttributes != wanted) {
        ::SetFileAttributesA(finalPath, wanted);  // the time is there already
    }
    outPath = finalPath;
    return 0;
}

int CBackupManager::ExtractStoredEntry(const CString& stored, const CString& target, const CString& writeName,
                                       DWORD plainLength, CString& errorText, HANDLE hOut, DWORD* pAttributes)
{
    try {
        CString password = m_ProjectDataManager.GetPassword();
        if (!password.IsEmpty())
            m_ZipArchive.SetPassword(password);
        int index = m_ZipArchive.FindFile(Zip_LookupName(stored), CZipArchive::ffNoCaseSens, false);
        if (index < 0)
            return kNotInArchive;
        const bool extracted = hOut != INVALID_HANDLE_VALUE
            ? m_ZipArchive.ExtractFile(static_cast<WORD>(index), hOut, target + "\\" + writeName, kBufferSize,
                                       plainLength, pAttributes)
            : m_ZipArchive.ExtractFile(static_cast<WORD>(index), target, false, writeName, NULL, plainLength,
                                       kBufferSize);
        if (!extracted) {
            LogLine(CLogger::LOG_ERROR, "Extract File returned false\n");
            return kExtractFailed;
        }
    } catch (CException* e) {
        LogLine(CLogger::LOG_ERROR, "Extract File throw exception\n");
        CZipException* pZip = dynamic_cast<CZipException*>(e);
        CFileException* pFile = dynamic_cast<CFileException*>(e);
        int code;
        if (pZip != NULL && pZip->m_iCause == CZipException::badPassword) {
            code = kWrongPassword;
        } else {
            code = pFile != NULL && pFile->m_cause == CFileException::fileNotFound ? kNotInArchive : kExtractError;
            errorText = GetExceptionText(e);
            LogLine(CLogger::LOG_ERROR, errorText);
            if (code == kExtractError)
                m_ZipArchive.CloseFile(NULL, true);
        }
        e->Delete();
        return code;
    }
    return 0;
}

int CBackupManager::ExtractStoredCopy(const CString& stored, const CString& target, const CString& writeName,
                                      DWORD plainLength)
{
    try {
        if (!m_ZipArchive.ExtractFile(kNoIndex, target, false, writeName, stored, plainLength, kBufferSize))
            return kExtractFailed;
    } catch (CException* e) {
        LogLine(CLogger::LOG_ERROR, GetExceptionText(e));
        e->Delete();
        return kExtractFailed;
    }
    return 0;
}
