// The restore utility's engine: here the archive object, the table of
// contents, the recognition of a picked backup (the trailer of a zip volume
// set or the descriptor of a CD backup) with its password check, and the
// whole-file decipher of CD members.
#pragma once
#include <afx.h>

#include <functional>

#include "CCDTOCItemManager.h"
#include "CZipArchiveEx.h"

namespace extractor {

// The password prompt (dialog 155): TRUE with the typed text for OK, FALSE
// for Cancel. Tests and the dialog code install theirs; without one the
// prompt is cancelled and a debug line says so.
typedef std::function<BOOL(CString& typed)> PasswordPrompt;
PasswordPrompt SetPasswordPrompt(PasswordPrompt prompt);

class CBackupManager
{
public:
    enum { kTrailerSize = 80, kDescriptorSize = 128, kKeySize = 16 };

    CBackupManager();
    ~CBackupManager();

    // 1 when the backup may be opened (also without a trailer); 0 when the
    // file cannot be read, is damaged, cannot be deciphered with the key of
    // this installation, or the prompt was cancelled.
    int Zip_EndofFileRead(CString path);
    // The select-backup page's steps for a 128-byte descriptor: 1 with the
    // backup state set for CD mode and the backup file the descriptor's
    // folder; 0 as above.
    int ReadCDDescriptor(CString path);
    static BOOL IsCDDescriptor(CString path);
    // Sets the disc flag when path lies on a CD-ROM drive whose disc the
    // writer control reports as recordable; fails silently.
    void DiscTest(CString path);

    // 1 ok, 0 failure (a debug line says which). Keyed by the archive
    // password; with realSize the output ends there, else the padding stays
    // (maindata.ini drops its trailing zeros).
    int DecryptFile(CString source, CString target, DWORD realSize = 0);

    // Posts a run notification to the progress page when a run is active.
    void NotifyRun(UINT code);
    std::function<void(UINT code)> m_pfnNotify;

    // The 16-byte trailer key from "QXRExtractor.ini" in the program folder
    // ([Archive] TrailerKey, 32 hex digits, no zero byte). FALSE when missing
    // or malformed; that is logged once, without the value.
    BOOL LoadTrailerKey(BYTE key[kKeySize]);
    void ForgetTrailerKey() { m_bKeyLogged = FALSE; }

    CZipArchiveEx m_ZipArchive;
    CCDTOCItemManager m_CDTOCItemManager;

private:
    enum HeaderResult { headerOk, headerCancelled, headerFailed };
    // Deciphers the stored password of a trailer or descriptor and runs the
    // password check.
    HeaderResult CheckStoredPassword(const BYTE* enciphered, UINT length);
    BOOL PasswordCheck(const CString& stored);
    // Plain members stored only under ".bf0" names: the header says no
    // password, the members say otherwise.
    BOOL HasOnlyEncipheredMainFile(const CString& zipPath);

    BOOL m_bKeyLogged;
};

extern CBackupManager theBackupManager;

}  // namespace extractor
