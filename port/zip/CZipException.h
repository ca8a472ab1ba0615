// Errors of the zip library. Thrown by pointer like every CException; the
// catcher calls Delete(). m_iCause holds one of the causes below.
#pragma once
#include <afx.h>

class CZipException : public CException
{
    DECLARE_DYNAMIC(CZipException)
public:
    enum ZipErrors {
        noError = 0,
        generic = 100,
        badZipFile = 101,      // damaged records or data
        badCrc = 102,
        noCallback = 103,      // spanning asked for without a disk-change callback
        aborted = 104,         // the disk-change callback refused
        abortedAction = 105,   // a callback stopped the action while data remained
        abortedSafely = 106,   // a callback stopped the action after all data was processed
        nonRemovable = 107,
        tooManyVolumes = 108,
        tooLongFileName = 109,
        badPassword = 110,
        dirWithSize = 111,
        internal = 112,
        notRemoved = 113,
        notRenamed = 114,
        platfNotSupp = 115,
        cdirNotFound = 116,    // not a zip archive: no end of central directory record
        abortedTest = 117,     // a callback stopped a test
        tooBigSize = 118,      // an entry or archive would pass the 4 GiB limit of the format
        readOnlyArchive = 119, // a change was asked of an archive opened read-only
        zlibError = 120
    };

    explicit CZipException(int iCause = generic, LPCTSTR lpszZipName = NULL);

    [[noreturn]] static void Throw(int iCause = generic, LPCTSTR lpszZipName = NULL);

    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) override;
    // The cause's text followed by the file name when there is one.
    CString GetErrorDescription() const;

    int m_iCause;
    CString m_szFileName;
};
