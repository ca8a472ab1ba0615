/*
 * Recognises a picked backup, checks its password and deciphers single files. Zip_EndofFileRead
 * judges a zip volume by its last 80 bytes and ReadCDDescriptor a CD backup by its 128-byte
 * descriptor; both reset the backup state, hand an enciphered password to CheckStoredPassword and
 * finish with DiscTest. PasswordCheck leaves the accepted text in theProjectManager, where
 * DecryptFile takes its key, so a protected backup must be recognised before its files are
 * deciphered. The installed prompt is shared state guarded by g_promptLock.
 */
#include "CBackupManager.h"

#include <afxwin.h>
#include <string.h>

#include <mutex>
#include <vector>

#include "CBf0Writer.h"
#include "CDVDWriterPro.h"
#include "CProjectDataManager.h"
#include "FileFunctions.h"
#include "Globals.h"
#include "LegacyResource.h"

namespace extractor {

namespace {

// Trailer, from the start of the last 80 bytes.
const UINT kTrailerCountHigh = 0;
const UINT kTrailerCountLow = 1;
const UINT kTrailerFlag = 2;
const UINT kTrailerLength = 3;
const UINT kTrailerMagic = 4;
const UINT kTrailerPassword = 8;
// The password starts at byte 8, and 8 + 72 = 80, so this room reaches exactly to the end of the
// trailer.
const UINT kTrailerRoom = 72;
const char kMagic[] = "KM30";
// Descriptor.
const UINT kDescriptorFlag = 3;
const UINT kDescriptorLength = 4;
const UINT kDescriptorPassword = 5;
// From byte 5 this room ends at 125, inside the 128 bytes of the descriptor.
const UINT kDescriptorRoom = 120;

const BYTE kProtected = 1;
const UINT kDecipherChunk = 1024;
const UINT kDiscControlId = 1223;

const char kKeyFile[] = "QXRExtractor.ini";
const char kMainFile[] = "maindata.ini";

std::mutex g_promptLock;
PasswordPrompt g_prompt;

void ShowDamaged()
{
    AfxMessageBox(IDS_X_MAIN_FILE_DAMAGED, MB_OK | MB_ICONERROR);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The length comes from a single byte of the file and can be as high as 255, while a trailer has
// room for 72, so the limit keeps the decipher inside the buffer. Zero and part blocks are refused
// because the cipher works on whole blocks.
bool IsWholeDescriptorLength(UINT length, UINT room)
{
    return length != 0 && length <= room && length % CBf0Writer::kBlock == 0;
}

}  // namespace

CBackupManager theBackupManager;

// Returns the prompt that was installed before, so that a caller can put it back afterwards.
PasswordPrompt SetPasswordPrompt(PasswordPrompt prompt)
{
    std::lock_guard<std::mutex> lock(g_promptLock);
    PasswordPrompt previous = g_prompt;
    g_prompt = prompt;
    return previous;
}

BOOL AskPassword(CString& typed)
{
    PasswordPrompt prompt;
    {
        // The prompt is copied under the lock but called after it is released: it may wait long
        // for the user, and a prompt that itself called SetPasswordPrompt would otherwise deadlock
        // on the non-recursive mutex.
        std::lock_guard<std::mutex> lock(g_promptLock);
        prompt = g_prompt;
    }
    if (prompt)
        return prompt(typed);
    DebugPrintf("No password prompt is installed");
    return FALSE;
}

CBackupManager::CBackupManager()
    : m_bCursorsChanged(FALSE), m_nRunTotal(0), m_bCloseAfterError(FALSE), m_nReplacePolicy(1), m_bRenameIdentityFiles(FALSE),
      m_bCopyAddressBook(FALSE), m_nCloseWaitMs(1000), m_pWorker(NULL),
      m_bStop(FALSE), m_bRunFailed(FALSE), m_bKeyLogged(FALSE)
{
}

CBackupManager::~CBackupManager()
{
    // The worker must have ended before its thread object is deleted and before ClearAll runs.
    Abort();
    delete m_pWorker;
    ClearAll();
}

BOOL CBackupManager::LoadTrailerKey(BYTE key[kKeySize])
{
    const CString path = theGlobals.GetProgramFilePath(kKeyFile);
    char text[80] = "";
    ::GetPrivateProfileStringA("Archive", "TrailerKey", "", text, sizeof(text), path);
    CString value = text;
    value.Trim();
    // Two hex digits per byte make 32 characters. The 80-byte buffer leaves room for surrounding
    // blanks, which Trim removes first.
    bool ok = value.GetLength() == 2 * kKeySize;
    for (int i = 0; ok && i < kKeySize; ++i) {
        const int high = HexValue(value[2 * i]);
        const int low = HexValue(value[2 * i + 1]);
        // A zero byte is refused because CheckStoredPassword passes the key on as a
        // zero-terminated string, which it would cut short. The digits "4f" give 4 and 15, stored
        // as 4 << 4 | 15 = 79.
        ok = high >= 0 && low >= 0 && (high | low) != 0;
        if (ok)
            key[i] = static_cast<BYTE>(high << 4 | low);
    }
    SecureZeroMemory(text, sizeof(text));
    if (!ok) {
        // Bytes converted before the bad digit are wiped too, so a caller never gets part of a
        // key.
        SecureZeroMemory(key, kKeySize);
        if (!m_bKeyLogged)
            DebugPrintf("The archive key setting is missing or malformed: %s [Archive] TrailerKey", path.GetString());
        m_bKeyLogged = TRUE;
    }
    return ok ? TRUE : FALSE;
}

// Asks until the typed text equals the stored one, case included, or the prompt is cancelled.
// Cancelling empties the archive password; a match stores it and sets the protected flag.
BOOL CBackupManager::PasswordCheck(const CString& stored)
{
    for (;;) {
        // Fetched anew for each attempt, so a prompt installed in the meantime is used from the
        // next round on.
        PasswordPrompt prompt;
        {
            std::lock_guard<std::mutex> lock(g_promptLock);
            prompt = g_prompt;
        }
        CString typed;
        BOOL ok = FALSE;
        if (prompt)
            ok = prompt(typed);
        else
            DebugPrintf("No password prompt is installed");
        if (!ok) {
            theProjectManager.m_strArchivePassword.Empty();
            return FALSE;
        }
        if (typed == stored) {
            theProjectManager.m_strArchivePassword = typed;
            theProjectManager.m_bPasswordProtected = TRUE;
            return TRUE;
        }
        AfxMessageBox(IDS_X_INCORRECT_PASSWORD, MB_OK | MB_ICONERROR);
    }
}

// Deciphers the stored password with the key of this installation, tests whether the result looks
// like zero-padded text, and only then asks the user. An unusable key gives headerFailed with a
// message, a cancelled prompt headerCancelled without one.
CBackupManager::HeaderResult CBackupManager::CheckStoredPassword(const BYTE* enciphered, UINT length)
{
    // The extra zero byte terminates the key, since the cipher's constructor is given a pointer
    // and no length.
    BYTE key[kKeySize + 1] = {};
    if (!LoadTrailerKey(key)) {
        AfxMessageBox(IDS_X_TRAILER_KEY_UNUSABLE, MB_OK | MB_ICONERROR);
        return headerFailed;
    }
    std::vector<BYTE> plain(length + 1, 0);
    {
        CBlowfish cipher(reinterpret_cast<const char*>(key));
        cipher.Decrypt(enciphered, length, plain.data());
    }
    SecureZeroMemory(key, sizeof(key));
    // The padding after the text is all zeros; anything else means that the
    // key is not the one the archive was written with.
    const size_t textLength = strnlen(reinterpret_cast<const char*>(plain.data()), length);
    // Empty text also counts as a wrong key. Text that fills all the blocks has no padding, so the
    // loop has nothing to test and the text is accepted.
    bool fits = textLength > 0;
    for (size_t i = textLength; fits && i < length; ++i)
        fits = plain[i] == 0;
    CString stored;
    if (fits)
        stored = CString(reinterpret_cast<const char*>(plain.data()), static_cast<int>(textLength));
    SecureZeroMemory(plain.data(), plain.size());
    if (!fits) {
        AfxMessageBox(IDS_X_TRAILER_KEY_UNUSABLE, MB_OK | MB_ICONERROR);
        return headerFailed;
    }
    const BOOL ok = PasswordCheck(stored);
    SecureZeroMemory(stored.GetBuffer(0), stored.GetLength());
    stored.ReleaseBuffer(0);
    return ok ? headerOk : headerCancelled;
}

BOOL CBackupManager::HasOnlyEncipheredMainFile(const CString& zipPath)
{
    ::CZipArchive zip;
    try {
        zip.Open(zipPath, ::CZipArchive::zipOpenReadOnly);
    } catch (CException* e) {
        e->Delete();
        return FALSE;  // not a zip: the open of the backup reports it
    }
    const CString encipheredMain = CString(kMainFile) + kBf0Suffix;
    // FindFile gives a negative index for a name that is not in the archive.
    const BOOL only = zip.FindFile(kMainFile) < 0 && zip.FindFile(encipheredMain) >= 0;
    zip.Close(::CZipArchive::afAfterException);
    return only;
}

// A file without a trailer is still accepted: the trailer only adds the volume count and the
// password. Each failure is shown to the user before 0 is returned, except a cancelled prompt,
// which ends silently.
int CBackupManager::Zip_EndofFileRead(CString path)
{
    theProjectManager.ResetBackupState();

    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        DebugPrintf("Fail to create or open treeobj.kdat file");
        ShowDamaged();
        return 0;
    }
    BYTE trailer[kTrailerSize] = {};
    bool haveTrailer = false;
    try {
        const ULONGLONG length = file.GetLength();
        // A shorter file cannot hold a trailer; it is treated as a backup without one, not as
        // damaged.
        if (length >= kTrailerSize) {
            file.Seek(static_cast<LONGLONG>(length - kTrailerSize), CFile::begin);
            haveTrailer = file.Read(trailer, kTrailerSize) == kTrailerSize &&
                          memcmp(trailer + kTrailerMagic, kMagic, 4) == 0;
        }
        file.Close();
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        DebugPrintf("Fail to create or open treeobj.kdat file");
        ShowDamaged();
        return 0;
    }

    bool protectedTrailer = false;
    if (haveTrailer) {
        // The high byte comes first, so 1 and 4 mean 1 * 256 + 4 = 260 volumes. The count is taken
        // now because the trailer is wiped after the password check.
        const int count = trailer[kTrailerCountHigh] * 256 + trailer[kTrailerCountLow];
        if (trailer[kTrailerFlag] == kProtected) {
            const UINT length = trailer[kTrailerLength];
            if (!IsWholeDescriptorLength(length, kTrailerRoom)) {
                ShowDamaged();
                return 0;
            }
            protectedTrailer = true;
            const HeaderResult result = CheckStoredPassword(trailer + kTrailerPassword, length);
            SecureZeroMemory(trailer, sizeof(trailer));
            if (result != headerOk)
                return 0;
        }
        // A count of 0 leaves the value set by the reset in place.
        if (count > 0)
            theProjectManager.m_nVolumeCount = count;
    }
    // Reached with no trailer or with one that claims no password. If the main file exists only
    // under its enciphered name, that claim is contradicted and the backup counts as damaged.
    if (!protectedTrailer && HasOnlyEncipheredMainFile(path)) {
        ShowDamaged();
        return 0;
    }
    DiscTest(path);
    return 1;
}

// Only the exact size identifies a descriptor; the content is not looked at.
BOOL CBackupManager::IsCDDescriptor(CString path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    return ::GetFileAttributesExA(path, GetFileExInfoStandard, &data) &&
           (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && data.nFileSizeHigh == 0 &&
           data.nFileSizeLow == kDescriptorSize;
}

int CBackupManager::ReadCDDescriptor(CString path)
{
    theProjectManager.ResetBackupState();
    if (!IsCDDescriptor(path))
        return 0;
    theProjectManager.m_bCDMode = TRUE;

    BYTE descriptor[kDescriptorSize] = {};
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        ShowDamaged();
        return 0;
    }
    // Stays 0 when the read throws, so the size test below catches a failed read as well as a
    // short one.
    UINT got = 0;
    try {
        got = file.Read(descriptor, kDescriptorSize);
        file.Close();
    } catch (CException* e) {
        e->Delete();
        file.Abort();
    }
    if (got != kDescriptorSize) {
        ShowDamaged();
        return 0;
    }
    const CString root = FolderPart(path);
    if (descriptor[kDescriptorFlag] == kProtected) {
        const UINT length = descriptor[kDescriptorLength];
        if (!IsWholeDescriptorLength(length, kDescriptorRoom)) {
            ShowDamaged();
            return 0;
        }
        const HeaderResult result = CheckStoredPassword(descriptor + kDescriptorPassword, length);
        SecureZeroMemory(descriptor, sizeof(descriptor));
        if (result != headerOk)
            return 0;
    } else {
        // Without the protected flag the main file must not exist only in enciphered form, the
        // same rule that HasOnlyEncipheredMainFile applies to a zip.
        const CString main = root + "\\" + kMainFile;
        if (::GetFileAttributesA(main) == INVALID_FILE_ATTRIBUTES &&
            ::GetFileAttributesA(main + kBf0Suffix) != INVALID_FILE_ATTRIBUTES) {
            ShowDamaged();
            return 0;
        }
    }
    // Set only after every check has passed; from here on the backup is the folder, not the
    // descriptor file.
    theProjectManager.m_strBackupFile = root;
    DiscTest(root);
    return 1;
}

void CBackupManager::DiscTest(CString path)
{
    // Only paths with a drive letter are examined, so a network path such as \\server\share leaves
    // at once.
    if (path.GetLength() < 2 || path[1] != ':')
        return;
    CString root = path.Left(2) + "\\";
    if (::GetDriveTypeA(root) != DRIVE_CDROM)
        return;
    // The control is created as a child window and needs a live parent; without a main window the
    // test is skipped.
    CWnd* pMain = AfxGetMainWnd();
    if (pMain == NULL || pMain->GetSafeHwnd() == NULL)
        return;
    try {
        CDVDWriterPro control;
        if (!control.Create(NULL, NULL, WS_CHILD, CRect(0, 0, 0, 0), pMain, kDiscControlId))
            return;
        if (control.InitDrives(FALSE)) {
            const long count = control.GetDriveCount();
            for (long i = 0; i < count; ++i) {
                if ((control.GetDriveLetter(i) + ":\\").CompareNoCase(root) != 0)
                    continue;
                if (control.SelectDrive(i)) {
                    switch (control.GetSelectedDriveType()) {
                    case 1: case 2: case 3: case 9: case 10:
                        theProjectManager.m_bDisc = TRUE;
                        break;
                    }
                }
                // The matching drive has been found, so the search ends here whether or not it
                // could be selected.
                break;
            }
        }
        control.DestroyWindow();
    } catch (CException* e) {
        e->Delete();  // the disc flag stays 0
    }
}

// Streams the source through a CBf0Writer in pieces of 1024 bytes, so the size of the file does
// not matter for memory.
int CBackupManager::DecryptFile(CString source, CString target, DWORD realSize)
{
    FILE* in = fopen(source, "rb");
    if (in == NULL) {
        DebugPrintf("Unable to open source file (fopen).");
        return 0;
    }
    if (fseek(in, 0, SEEK_END) != 0) {
        fclose(in);
        DebugPrintf("Unable to get file size (_filelength).");
        return 0;
    }
    const long long length = _ftelli64(in);
    fseek(in, 0, SEEK_SET);
    // A source whose length cannot belong to realSize is refused here, before modeCreate would
    // empty an existing target. With realSize 0 there is nothing to compare with.
    if (length < 0 || (realSize != 0 && Bf0PlainLength(static_cast<ULONGLONG>(length), realSize) < 0)) {
        fclose(in);
        DebugPrintf("Damaged enciphered member: %s", source.GetString());
        return 0;
    }
    CFile out;
    if (!out.Open(target, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite)) {
        fclose(in);
        DebugPrintf("Unable to open destination file.");
        return 0;
    }
    BYTE buffer[kDecipherChunk];
    int result = 1;
    try {
        // Trailing zeros are dropped only for the main file and only when its size is unknown; in
        // another file they could be real data.
        const bool dropZeros = realSize == 0 && FileNamePart(target).CompareNoCase(kMainFile) == 0;
        CBf0Writer writer(theProjectManager.m_strArchivePassword, out, realSize, dropZeros);
        for (;;) {
            const size_t n = fread(buffer, 1, sizeof(buffer), in);
            if (n == 0)
                break;
            writer.Add(buffer, static_cast<DWORD>(n));
        }
        // Finish comes after the last piece and before the target is closed, and both stay inside
        // the try so that an exception from either gives 0.
        writer.Finish();
        out.Close();
    } catch (CException* e) {
        e->Delete();
        out.Abort();
        DebugPrintf("Unable to write destination file.");
        result = 0;
    }
    fclose(in);
    SecureZeroMemory(buffer, sizeof(buffer));
    return result;
}

// An installed m_pfnNotify takes the place of the posted message; the two are never both used for
// one code.
void CBackupManager::NotifyRun(UINT code)
{
    if (m_pfnNotify)
        m_pfnNotify(code);
    else
        m_Notifier.PostNotify(code, 0);
}

}  // namespace extractor
