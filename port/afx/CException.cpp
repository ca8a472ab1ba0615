/*
 * Turns failures into heap-allocated exception objects, and those objects into text for the user.
 * The AfxThrow functions throw a pointer, so a handler catches a pointer and disposes of the
 * object with Delete(). File errors are first reduced from a Win32 code or an errno to a small set
 * of causes, and the cause later selects the message. ReportError() shows the text that
 * GetErrorMessage() supplies and has fallbacks for exceptions without one.
 */
#include "afx.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {

// The help context is cleared even when there is no buffer to fill. A text longer than the buffer
// is cut and still counts as TRUE: with nMaxError 5, "Out of memory." arrives as "Out " and a NUL.
BOOL CopyMessage(LPCSTR text, LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext != NULL)
        *pnHelpContext = 0;
    if (lpszError == NULL || nMaxError == 0)
        return FALSE;
    lstrcpynA(lpszError, text, static_cast<int>(nMaxError));
    return TRUE;
}

BOOL FormatWithName(LPCSTR fmt, const CString& name, LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    CString text;
    // An exception may carry no file name. The substitute keeps the sentence whole, as in "Access
    // to an unnamed file was denied."
    LPCSTR arg = name.IsEmpty() ? "an unnamed file" : (LPCSTR)name;
    AfxFormatStrings(text, fmt, &arg, 1);
    return CopyMessage(text, lpszError, nMaxError, pnHelpContext);
}

}  // namespace

void CException::Delete()
{
    // With the flag clear the object stays alive, as one not made by new must. With it set, the
    // caller's pointer is dead after this call.
    if (m_bAutoDelete)
        delete this;
}

// The base class has no text to offer: it hands back an empty string and FALSE, and that FALSE is
// what sends ReportError() to its fallbacks.
BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext != NULL)
        *pnHelpContext = 0;
    if (lpszError != NULL && nMaxError > 0)
        *lpszError = '\0';
    return FALSE;
}

// Returns the message box's answer. nMessageID is consulted only when GetErrorMessage() returns
// FALSE, so an exception's own text wins over the caller's.
int CException::ReportError(UINT nType, UINT nMessageID)
{
    char text[512];
    if (GetErrorMessage(text, sizeof(text)))
        return AfxMessageBox(text, nType);
    if (nMessageID == 0)
        return AfxMessageBox("An unsupported operation was attempted.", nType);
    return AfxMessageBox(nMessageID, nType);
}

BOOL CMemoryException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    // The literal goes straight into the caller's buffer without building a CString, so this works
    // while memory is short.
    return CopyMessage("Out of memory.", lpszError, nMaxError, pnHelpContext);
}

BOOL CNotSupportedException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    return CopyMessage("An unsupported operation was attempted.", lpszError, nMaxError, pnHelpContext);
}

// Several system codes share one cause, so the mapping cannot be reversed; ThrowOsError()
// therefore stores the original code beside the cause. For example, ERROR_DISK_FULL and
// ERROR_HANDLE_DISK_FULL both become diskFull.
int CFileException::OsErrorToException(LONG lOsError)
{
    static const struct { LONG error; int cause; } kMap[] = {
        {ERROR_FILE_NOT_FOUND, fileNotFound},        {ERROR_PATH_NOT_FOUND, badPath},
        {ERROR_TOO_MANY_OPEN_FILES, tooManyOpenFiles}, {ERROR_ACCESS_DENIED, accessDenied},
        {ERROR_INVALID_HANDLE, invalidFile},         {ERROR_BAD_FORMAT, invalidFile},
        {ERROR_INVALID_ACCESS, accessDenied},        {ERROR_INVALID_DRIVE, badPath},
        {ERROR_CURRENT_DIRECTORY, removeCurrentDir}, {ERROR_NOT_SAME_DEVICE, badPath},
        {ERROR_NO_MORE_FILES, fileNotFound},         {ERROR_WRITE_PROTECT, accessDenied},
        {ERROR_BAD_UNIT, hardIO},                    {ERROR_NOT_READY, hardIO},
        {ERROR_BAD_COMMAND, hardIO},                 {ERROR_CRC, hardIO},
        {ERROR_BAD_LENGTH, badSeek},                 {ERROR_SEEK, badSeek},
        {ERROR_NOT_DOS_DISK, invalidFile},           {ERROR_SECTOR_NOT_FOUND, badSeek},
        {ERROR_WRITE_FAULT, accessDenied},           {ERROR_READ_FAULT, badSeek},
        {ERROR_SHARING_VIOLATION, sharingViolation}, {ERROR_LOCK_VIOLATION, lockViolation},
        {ERROR_WRONG_DISK, badPath},                 {ERROR_SHARING_BUFFER_EXCEEDED, tooManyOpenFiles},
        {ERROR_HANDLE_EOF, endOfFile},               {ERROR_HANDLE_DISK_FULL, diskFull},
        {ERROR_BAD_NETPATH, badPath},                {ERROR_NETWORK_BUSY, accessDenied},
        {ERROR_DEV_NOT_EXIST, badPath},              {ERROR_UNEXP_NET_ERR, hardIO},
        {ERROR_NETNAME_DELETED, accessDenied},       {ERROR_NETWORK_ACCESS_DENIED, accessDenied},
        {ERROR_BAD_NET_NAME, badPath},               {ERROR_FILE_EXISTS, accessDenied},
        {ERROR_CANNOT_MAKE, accessDenied},           {ERROR_INVALID_PASSWORD, accessDenied},
        {ERROR_NET_WRITE_FAULT, hardIO},             {ERROR_DRIVE_LOCKED, lockViolation},
        {ERROR_BUFFER_OVERFLOW, badPath},            {ERROR_DISK_FULL, diskFull},
        {ERROR_INVALID_NAME, badPath},               {ERROR_NEGATIVE_SEEK, badSeek},
        {ERROR_SEEK_ON_DEVICE, badSeek},             {ERROR_DIR_NOT_EMPTY, removeCurrentDir},
        {ERROR_BAD_PATHNAME, badPath},               {ERROR_LOCK_FAILED, lockViolation},
        {ERROR_BUSY, accessDenied},                  {ERROR_ALREADY_EXISTS, accessDenied},
        {ERROR_BAD_EXE_FORMAT, invalidFile},         {ERROR_FILENAME_EXCED_RANGE, badPath},
        {ERROR_DIRECTORY, badPath},                  {ERROR_OPERATION_ABORTED, hardIO},
        {ERROR_IO_INCOMPLETE, hardIO},               {ERROR_IO_PENDING, hardIO},
    };
    for (const auto& m : kMap) {
        if (m.error == lOsError)
            return m.cause;
    }
    // A code absent from the table, 0 included, ends up here.
    return genericException;
}

// EEXIST gives accessDenied, the same cause the Win32 table gives for ERROR_FILE_EXISTS and
// ERROR_ALREADY_EXISTS, so both routes agree on an existing file.
int CFileException::ErrnoToException(int nErrno)
{
    switch (nErrno) {
    case EPERM:
    case EACCES:
    case EEXIST:
        return accessDenied;
    case ENOENT:
        return fileNotFound;
    case EMFILE:
        return tooManyOpenFiles;
    case EBADF:
        return invalidFile;
    case ENOSPC:
        return diskFull;
    case EINVAL:
    case EIO:
        return hardIO;
    default:
        return genericException;
    }
}

// Returns normally for 0, so a caller can pass a result code without testing it first.
void CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName)
{
    if (lOsError != 0)
        AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void CFileException::ThrowErrno(int nErrno, LPCSTR lpszFileName)
{
    // The cause comes from nErrno, but the stored system code comes from _doserrno, which belongs
    // to the C runtime's latest failure. Call this before another runtime call can change it.
    if (nErrno != 0)
        AfxThrowFileException(ErrnoToException(nErrno), _doserrno, lpszFileName);
}

BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    // Indexed by m_cause, so the order must follow the cause values from 0 to endOfFile. A new
    // cause needs its text at the matching index and a new upper bound in the check below.
    static const char* const kText[] = {
        "No error occurred.",
        "An unexpected error occurred while accessing %1.",
        "%1 was not found.",
        "%1 contains an invalid path.",
        "%1 could not be opened because there are too many open files.",
        "Access to %1 was denied.",
        "An invalid file handle was associated with %1.",
        "%1 could not be removed because it is the current directory.",
        "%1 could not be created because the directory is full.",
        "Seek failed on %1.",
        "A hardware I/O error was reported while accessing %1.",
        "A sharing violation occurred while accessing %1.",
        "A locking violation occurred while accessing %1.",
        "Disk full while accessing %1.",
        "An attempt was made to access %1 past its end.",
    };
    // A cause out of range, such as -1, reads as genericException instead of indexing outside the
    // table.
    int cause = (m_cause >= 0 && m_cause <= endOfFile) ? m_cause : genericException;
    return FormatWithName(kText[cause], m_strFileName, lpszError, nMaxError, pnHelpContext);
}

BOOL CArchiveException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    // Same scheme as the file messages, but indexed by the archive causes, with badSchema as the
    // last.
    static const char* const kText[] = {
        "No error occurred.",
        "An unexpected error occurred while reading %1.",
        "An attempt was made to write to %1 while it was open for reading only.",
        "An attempt was made to read %1 past its end.",
        "An attempt was made to read %1 while it was open for writing only.",
        "%1 has a bad format.",
        "%1 contains an unexpected object.",
        "%1 contains an object of an unsupported version.",
    };
    int cause = (m_cause >= 0 && m_cause <= badSchema) ? m_cause : genericException;
    return FormatWithName(kText[cause], m_strFileName, lpszError, nMaxError, pnHelpContext);
}

void AfxThrowMemoryException()
{
    throw new CMemoryException;
}

void AfxThrowNotSupportedException()
{
    throw new CNotSupportedException;
}

void AfxThrowUserException()
{
    throw new CUserException;
}

// Final step of ThrowOsError() and ThrowErrno(). CFile also calls it directly, passing -1 as the
// system code for a bad seek origin or a short write, where no system call has failed.
void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}
