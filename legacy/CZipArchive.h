// The zip archive as the utility reads previous-version backups: the zip
// library's reader with the ".bf0" entry cipher on top, append on extract
// for the parts of split members, and the copy of plain files from a CD
// backup. The utility never writes archives.
#pragma once
#include "../port/zip/CZipArchive.h"

namespace extractor {

class CZipArchive : public ::CZipArchive
{
public:
    CZipArchive();

    // Every open clears the entry key, the append flag and the zip password.
    void Open(LPCTSTR szPathName, int iMode = zipOpenReadOnly, ULONGLONG uVolumeSize = 0);

    // The second argument is kept for the callers and not used.
    void SetEncryption(bool bOn, CString work);
    void SetEncryptionPassword(CString key);
    bool IsBf0On() const { return m_bBf0Encryption && !m_csEntryKey.IsEmpty(); }

    // With ".bf0" handling on, name + ".bf0" is looked for.
    int FindFile(LPCTSTR lpszFileName, int iCaseSensitivity = ffDefault, bool bFileNameOnly = false);

    // The entry's plain bytes into the folder; a ".bf0" entry loses its
    // suffix and is deciphered. With realSize known the output ends there,
    // and a stored length below it or 8 bytes and more above it is damage
    // (FALSE, nothing written); with realSize 0 the padding stays.
    bool ExtractFile(WORD uIndex, LPCTSTR lpszPath, bool bFullPath = true, LPCTSTR lpszNewName = NULL,
                     DWORD nBufSize = 65536, DWORD realSize = 0);
    // Copies a plain file of a CD backup to folder\name (the name of
    // lpszNewName, else of the source), deciphering it when ".bf0" handling
    // is on. FALSE when the source cannot be read or the target not written.
    bool ExtractFile_NoComp(WORD uIndex, LPCTSTR lpszPath, bool bFullPath, LPCTSTR lpszNewName, DWORD nBufSize,
                            LPCTSTR sourcePath, DWORD realSize = 0);

protected:
    bool m_bBf0Encryption;
    CString m_csEntryKey;
};

// The suffix of enciphered members.
extern const char kBf0Suffix[];
bool EndsWithBf0(const CString& name);
// What survives of a deciphered stream of length n whose plain size is
// realSize (0: unknown): the bytes to keep, or -1 for a damaged length.
LONGLONG Bf0PlainLength(ULONGLONG storedLength, DWORD realSize);

}  // namespace extractor
