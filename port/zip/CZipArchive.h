// A zip archive: open or create it, add files and streams (deflated or
// stored, optionally with the traditional password encryption), extract and
// test entries, delete and replace them. One archive file, no spanning.
//
// Errors: damaged archives, wrong passwords and stopped actions raise
// CZipException; file errors raise CFileException. Operations that answer
// bool answer FALSE for the failures their comments name.
//
// The program's additions: per-entry encryption of whole files under the
// suffix ".kenc" (the entry holds a 64-byte header and the ciphertext), the
// copy-mode operations (the "_NoComp" members) that store files unchanged
// into a folder, 64-bit source streams, append on extract.
#pragma once
#include <afx.h>
#include <afxcoll.h>
#include <memory>
#include <vector>
#include "CZipAbstractFile.h"
#include "CZipActionCallback.h"
#include "CZipAddNewFileInfo.h"
#include "CZipCentralDir.h"
#include "CZipCompressor.h"
#include "CZipCryptograph.h"
#include "CZipException.h"
#include "CZipFile.h"
#include "CZipFileHeader.h"
#include "CZipSpanCallback.h"
#include "CZipReadAhead.h"
#include "CZipStorage.h"

class CFileCryptEngine;

class CZipArchive
{
public:
    enum OpenMode {
        zipOpen = 0,          // an existing archive, to read and add to
        zipOpenReadOnly = 1,
        zipCreate = 2,
        zipCreateSpan = 3,    // not supported: volumes are separate archives
    };

    // Action kinds of the callback, as bits.
    enum CallbackType {
        cbNothing = 0x0000,
        cbAdd = 0x0001,
        cbAddTmp = 0x0002,
        cbAddStore = 0x0004,    // an entry stored again without compression
        cbExtract = 0x0008,
        cbDeleteCnt = 0x0010,
        cbDelete = 0x0020,
        cbTest = 0x0040,
        cbSave = 0x0080,
        cbGetFromArchive = 0x0100,
        cbRename = 0x0200,
        cbReplace = 0x0400,
        cbSubActions = cbAddTmp | cbAddStore | cbDeleteCnt | cbReplace,
        cbAll = 0x07FF,
    };

    enum Smartness {
        zipsmLazy = 0x00,
        zipsmCPassDir = 0x01,      // folders are not encrypted
        zipsmCPFile0 = 0x02,       // empty files are not encrypted
        zipsmCheckForEff = 0x04,   // stored again when deflate does not make the data smaller
        zipsmSmartPass = zipsmCPassDir | zipsmCPFile0,
        zipsmSmartest = zipsmSmartPass | zipsmCheckForEff,
    };

    enum FindFileCase {
        ffDefault = 0,     // not case-sensitive, as the file system
        ffCaseSens = 1,
        ffNoCaseSens = 2,
    };

    enum CloseMode {
        afNoException = 0,     // write the directory and close
        afAfterException = 1,  // close without writing anything
        afWriteDir = 2,        // after a failure: drop the open entry, write the directory
    };

    enum { zipDefaultBufSize = 65536 };

    CZipArchive();
    virtual ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    // Raises CFileException when the file cannot be opened and CZipException
    // (cdirNotFound 116, badZipFile 101) when an existing file is no archive.
    void Open(LPCTSTR szPathName, int iMode = zipOpen, ULONGLONG uVolumeSize = 0);
    void Open(CZipAbstractFile& af, int iMode = zipOpen);
    void Close(int iAfterException = afNoException, bool bUpdateTimeStamp = false);
    bool IsClosed(bool bArchive = true) const;
    bool IsReadOnly() const { return m_storage.IsReadOnly(); }
    CString GetArchivePath() const;

    // Sizes of the archive's write buffer, of the general buffer (entry data)
    // and of the end-record search; each at least 1024 bytes.
    void SetAdvanced(int iWriteBuffer = 65536, int iGeneralBuffer = 65536, int iSearchBuffer = 32768);
    void SetCallback(CZipActionCallback* pCallback = NULL, int iWhich = cbAll);
    CZipActionCallback* GetCallback(int iWhich) const;
    void SetSpanCallback(CZipSpanCallback* pCallback);
    // Threads that deflate an entry's data: 0 one per processor (at most 8),
    // 1 the caller's thread alone. The archive's bytes are the same for any
    // number. Takes effect from the next entry; workers run at the priority
    // of the thread that adds.
    void SetDeflateThreads(int threads) { m_compressor.SetThreads(threads); }
    int GetDeflateThreads() const { return m_compressor.GetThreads(); }
    CZipSpanCallback* GetSpanCallback() const { return m_storage.m_pSpanChangeVolumeFunc; }

    // The traditional password for entries added and extracted from now on;
    // empty switches it off. FALSE while an entry is open.
    bool SetPassword(LPCTSTR lpszPassword = NULL);
    CString GetPassword() const { return m_szZipPassword; }

    // Where temporary files go; with bForce the folder is created.
    void SetTempPath(LPCTSTR lpszPath = NULL, bool bForce = true);
    CString GetTempPath();
    // Creates the folder and its missing parents.
    static void CreateFolders(const CString& folder);

    void SetGlobalComment(LPCTSTR lpszComment);
    CString GetGlobalComment() const;
    ULONGLONG GetBytesBeforeZip() const { return m_centralDir.m_uBytesBeforeZip; }

    int GetCount(bool bOnlyFiles = false) const;
    bool GetFileInfo(CZipFileHeader& fhInfo, WORD uIndex) const;
    CZipFileHeader* GetFileInfo(WORD uIndex);
    bool IsFileDirectory(WORD uIndex) const;
    // Index of the entry, -1 when there is none or the archive is closed;
    // while encrypting the name with ".kenc" is looked for.
    int FindFile(LPCTSTR lpszFileName, int iCaseSensitivity = ffDefault, bool bFileNameOnly = false);

    // Adds a file, a folder or a stream. FALSE when there is nothing to add or
    // the source cannot be opened (access denied, sharing and lock violations
    // raise the CFileException instead); a callback's stop raises
    // CZipException 105 (data remained) or 106.
    bool AddNewFile(CZipAddNewFileInfo& info);
    // A small file to be added soon, read and deflated now on worker threads;
    // FALSE when it was not queued (no room, one thread, enciphering). Its
    // add takes that work when the file's size and time are as they were
    // read, else reads the file itself, so it fails or succeeds as without.
    bool ReadAhead(LPCTSTR lpszFilePath, int iComprLevel);
    bool CanReadAhead() const { return m_readAhead.HasRoom(); }
    // Drops every file read ahead and joins the workers.
    void DropReadAhead() { m_readAhead.Drop(); }
    // Waits until the files read ahead are finished.
    void WaitReadAhead() { m_readAhead.Wait(); }
    size_t GetReadAheadCount() const { return m_readAhead.GetCount(); }
    bool AddNewFile(LPCTSTR lpszFilePath, int iComprLevel = -1, bool bFullPath = true,
                    int iSmartLevel = zipsmSmartest, DWORD nBufSize = 65536);
    bool AddNewFile(LPCTSTR lpszFilePath, LPCTSTR lpszFileNameInZip, int iComprLevel = -1,
                    int iSmartLevel = zipsmSmartest, DWORD nBufSize = 65536);
    bool AddNewFile(CZipAbstractFile& af, LPCTSTR lpszFileNameInZip, int iComprLevel = -1,
                    int iSmartLevel = zipsmSmartest, DWORD nBufSize = 65536);

    // Writing one entry by hand: open, write, close. The header gives the
    // name, time and attributes; sizes and crc are filled in.
    bool OpenNewFile(CZipFileHeader& header, int iLevel = -1, LPCTSTR lpszFilePath = NULL, int iReplaceIndex = -1);
    bool WriteNewFile(const void* pBuf, DWORD uSize);
    // After an exception the entry is dropped.
    bool CloseNewFile(bool bAfterException = false);

    // Extracts into the folder (entry path kept with bFullPath) under the
    // entry's name (without the suffix of an enciphered entry) or lpszNewName
    // as given. A ".kenc" entry's header must match this archive's key size
    // and verifier, and its plain size nPlainLength unless that is 0. FALSE
    // for a 0 buffer with an empty folder, a name that would leave the folder
    // or name a device, a path too long for the system, an entry that cannot
    // be opened or whose header does not match, an output that cannot be
    // created, or a failed crc check.
    bool ExtractFile(WORD uIndex, LPCTSTR lpszPath, bool bFullPath = true, LPCTSTR lpszNewName = NULL,
                     DWORD nBufSize = 65536, DWORD nPlainLength = 0);
    // The same into a file the caller has open for writing (lpszFilePath
    // names it for the callback and errors), from where it stands. It takes
    // the time through the handle and stays open; its name is the caller's,
    // and so are the attributes the extraction to a folder would give it
    // (*pAttributes). FALSE also for a folder entry.
    bool ExtractFile(WORD uIndex, HANDLE hFile, LPCTSTR lpszFilePath, DWORD nBufSize = 65536, DWORD nPlainLength = 0,
                     DWORD* pAttributes = NULL);
    bool ExtractFile(WORD uIndex, CZipAbstractFile& af, bool bRewind = true, DWORD nBufSize = 65536);
    // Reads the entry through and checks its crc; a callback's stop raises
    // CZipException 117.
    bool TestFile(WORD uIndex, DWORD uBufSize = 65536);
    CString PredictExtractedFileName(LPCTSTR lpszFileNameInZip, LPCTSTR lpszPath, bool bFullPath,
                                     LPCTSTR lpszNewName = NULL) const;

    // Reading one entry by hand. A wrong or missing password raises
    // CZipException 110: when the entry is opened, or when its data fail
    // and another entry refuses the password (one wrong password in 256
    // passes an entry's own check).
    bool OpenFile(WORD uIndex);
    DWORD ReadFile(void* pBuf, DWORD uSize);
    // 1: data and crc complete; -1: damaged; 0: nothing was open. With a
    // path the file gets the entry's time and attributes.
    int CloseFile(LPCTSTR lpszFilePath = NULL, bool bAfterException = false);
    // The extra field of the entry's local header (where "UT" keeps all its
    // times); FALSE when the header cannot be read. Not while an entry is open.
    bool GetLocalExtraField(WORD uIndex, std::string& extra);

    void DeleteFile(WORD uIndex);
    void DeleteFiles(const CWordArray& aIndexes);
    void DeleteFiles(const CStringArray& aNames);

    // The program's additions.
    void SetEncryption(bool bOn, CString password, CString tempFolder, int keySize);
    static BOOL CheckPassword(CString password, const BYTE verifier[32], int keySize);
    int GetPasswordVerifier(BYTE out[32]);
    CString GetEncryptedSuffix() const { return m_csSuffix; }
    CString GetEncryptedExtension() const { return m_csExtension; }
    bool IsEncryptionOn() const { return m_bEncryptionOn; }
    void SetAppendOnExtract(BOOL bAppend) { m_bAppendOnExtract = bAppend; }
    BOOL GetAppendOnExtract() const { return m_bAppendOnExtract; }
    // The modification time (seconds since 1970, UTC) that the next
    // extraction to a folder gives its file instead of the entry's, through
    // the handle it writes with; 0 keeps the entry's. That extraction takes it.
    void SetNextExtractTime(time_t t) { m_tNextExtractTime = t; }
    void SetVolumeSize(ULONGLONG uSize) { m_ullVolumeSize = uSize; }
    // Length of the file being written (buffered bytes included); 0 when none.
    ULONGLONG GetWrittenSize();
    static UINT RoundUpToEight(UINT n) { return (n + 7) & ~7u; }

    // Copy mode: files are copied unchanged (or enciphered) into a folder.
    void Open_NoComp(CString copyFolder, int openMode, ULONGLONG volumeSize);
    void Close_NoComp();
    void SetVolumeSpaceCheck(int iCheck);
    bool AddNewFile_NoComp(CZipAddNewFileInfo& info);
    bool AddFolder_NoComp(const CString& name, const CString& path);
    bool AddNewStream_NoComp(CZipAbstractFile& source, LPCTSTR nameInZip, CString& storedPath, int level,
                             int smartness, DWORD bufSize);
    bool WriteEntry(WORD uIndex, const CZipFileHeader& header, bool kenc, const CString& outPath, HANDLE hGiven,
                    DWORD nBufSize, DWORD nPlainLength, time_t givenTime);
    bool ExtractFile_NoComp(LPCTSTR folder, bool fullPath, LPCTSTR newName, DWORD bufSize, LPCTSTR storedFile,
                            DWORD plainLength);
    bool TestFile_NoComp(WORD index, CZipFileHeader& header, CString folder, DWORD bufSize);

protected:
    // Seeks past the entry's local header to its data.
    void SeekEntryData(const CZipFileHeader& h);
    // The entry's ZIP password is refused by the check of another entry.
    bool IsPasswordRefusedElsewhere(WORD uIndex);
    // Encrypting: the flag is on and a password is set.
    bool IsEncrypting() const { return m_bEncryptionOn && !m_csPassword.IsEmpty(); }
    CZipActionCallback* BeginCallback(int iType, LPCTSTR lpszFileInZip, LPCTSTR lpszExternalFile,
                                      ULONGLONG uTotal);
    void EndCallback(CZipActionCallback* pCallback);
    void CheckWritable();
    bool AddEntry(CZipAddNewFileInfo& info, CZipAbstractFile& source, const CZipFileHeader& templ, int iLevel,
                  bool bZipCrypt, bool bKenc, int iCallbackType);
    bool AddFileOnce(CZipAddNewFileInfo& info);
    // The entry from a file read ahead, at level 0 or the level it was deflated at.
    void AddReadyEntry(CZipAddNewFileInfo& info, CZipReadAheadFile& ready, const CZipFileHeader& templ, int iLevel,
                       bool bZipCrypt, int iCallbackType);
    void OpenNewEntry(const CZipFileHeader& header, int iLevel, bool bZipCrypt, int iReplaceIndex);
    static CString NameFromPath(const CString& path, bool bFullPath);
    // Name that stays inside the extraction folder; empty when it would not.
    static CString SafeRelativeName(const CString& name);

    // The ".kenc" cipher, through the owned engine.
    void KencResetChain();
    UINT KencBuildHeader(BYTE* out, UINT capacity, ULONGLONG plainSize);
    bool KencEncrypt(BYTE* in, BYTE* out, UINT* length, UINT capacity);
    bool KencDecrypt(const BYTE* in, BYTE* out, UINT length);
    bool KencPlainSize(const BYTE* header, ULONGLONG storedLength, ULONGLONG& plainSize);
    CString KencErrorText() const;
    void RemoveEntries(std::vector<int> indexes);
    void ResetProgramState();
    void DeleteCryptEngine();

    // The program's members, in this order.
    BOOL m_bAppendOnExtract;
    CString m_csCopyFolder;
    int m_iVolumeSpaceCheck;
    bool m_bEncryptionOn;
    CString m_csEncryptionTempFolder;
    ULONGLONG m_ullVolumeSize;
    CString m_csPassword;
    bool m_bOwnsEngine;
    CFileCryptEngine* m_pCryptEngine;
    CString m_csSuffix;
    CString m_csExtension;
    int m_iSuffixLength;
    BOOL m_bClearArchiveAttribute;

    // The library's state.
    CZipStorage m_storage;
    CZipCentralDir m_centralDir;
    CZipCompressor m_compressor;
    CZipReadAhead m_readAhead;
    CZipCryptograph m_cryptograph;
    CString m_szZipPassword;
    CString m_szTempPath;
    CZipActionCallback* m_pCallback;
    int m_iCallbackMask;
    DWORD m_iGeneralBufferSize;
    bool m_bCentralDirChanged;

    // The entry being written or read.
    enum { nothing, writing, reading } m_iFileOpened;
    std::unique_ptr<CZipFileHeader> m_pNewHeader;
    ULONGLONG m_uNewHeaderPos;  // storage position of the entry being written
    int m_iNewReplaceIndex;
    WORD m_uReadIndex;
    time_t m_tNextExtractTime = 0;
};
