/*
 * Forwards the request to the engine's global manager unchanged and hands its result code straight
 * back.
 */
#include "CArchiveFileExtractor.h"

#include "CBackupManager.h"

CArchiveFileExtractor::CArchiveFileExtractor()
{
}

CArchiveFileExtractor::~CArchiveFileExtractor()
{
}

int CArchiveFileExtractor::ExtractFile(CString& outPath, CString member, CString folder, int flags)
{
    return theBackupManager.Zip_Extract(outPath, member, folder, flags);
}
