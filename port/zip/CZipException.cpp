/*
 * Raises zip errors and turns them into text made from the cause code and the file name kept with
 * it. GetErrorMessage, the call that generic exception handlers use, copies the text that
 * GetErrorDescription builds.
 */
#include "CZipException.h"

// Gives the class its run-time type information, by which IsKindOf and the CATCH macros tell it
// from other exceptions.
IMPLEMENT_DYNAMIC(CZipException, CException)

CZipException::CZipException(int iCause, LPCTSTR lpszZipName) : m_iCause(iCause), m_szFileName(lpszZipName)
{
}

void CZipException::Throw(int iCause, LPCTSTR lpszZipName)
{
    throw new CZipException(iCause, lpszZipName);
}

CString CZipException::GetErrorDescription() const
{
    static const struct { int cause; const char* text; } kTexts[] = {
        {noError, "No error."},
        {generic, "Unknown error."},
        {badZipFile, "Damaged or not a zip file."},
        {badCrc, "Crc mismatched."},
        {noCallback, "No disk-spanning callback functor set."},
        {aborted, "Disk change aborted."},
        {abortedAction, "Action aborted."},
        {abortedSafely, "Action aborted safely."},
        {nonRemovable, "The device selected for the spanned archive is not removable."},
        {tooManyVolumes, "Reached the maximum number of volumes."},
        {tooLongFileName, "The filename of the file is too long."},
        {badPassword, "Incorrect password set for the file being decrypted."},
        {dirWithSize, "The directory with a non-zero size found while testing."},
        {internal, "Internal error."},
        {notRemoved, "Error while removing a file."},
        {notRenamed, "Error while renaming a file."},
        {platfNotSupp, "Cannot create the file for the specified platform."},
        {cdirNotFound, "The central directory was not found in the archive (or you were trying to open not the last disk of a segmented archive)."},
        {abortedTest, "The test of the file was stopped."},
        {tooBigSize, "The file is too big for the zip format (4 GB)."},
        {readOnlyArchive, "The archive is open read-only."},
        {zlibError, "Compression library error."},
    };
    // Stays in place for a cause the table does not list.
    CString text = "Unknown error.";
    for (const auto& t : kTexts) {
        if (t.cause == m_iCause)
            text = t.text;
    }
    // Cause 104 with the name a.zip gives "Disk change aborted. (a.zip)".
    if (!m_szFileName.IsEmpty())
        text += " (" + m_szFileName + ")";
    return text;
}

BOOL CZipException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    // Done before the buffer is checked, so the help context is 0 even when the result is FALSE.
    if (pnHelpContext != NULL)
        *pnHelpContext = 0;
    if (lpszError == NULL || nMaxError == 0)
        return FALSE;
    // Cuts the text to nMaxError - 1 characters and always ends it with a zero.
    lstrcpynA(lpszError, GetErrorDescription(), static_cast<int>(nMaxError));
    return TRUE;
}
