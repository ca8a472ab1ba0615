// Per-entry encryption of whole files (".kenc" entries). The cipher engine
// is not part of this build yet: encryption stays off.
#include "CZipArchive.h"

#include <string.h>

void CZipArchive::DeleteCryptEngine()
{
    m_pCryptEngine = NULL;
    m_bOwnsEngine = false;
}

void CZipArchive::SetEncryption(bool, CString, CString, int)
{
    m_bEncryptionOn = false;
    m_csEncryptionTempFolder.Empty();
    m_csPassword.Empty();
    m_csSuffix = ".kenc";
    m_csExtension = "kenc";
}

BOOL CZipArchive::CheckPassword(CString, const BYTE*, int)
{
    return FALSE;
}

int CZipArchive::GetPasswordVerifier(BYTE out[32])
{
    memset(out, 0, 32);
    return 1;
}

void CZipArchive::KencResetChain()
{
}

UINT CZipArchive::KencBuildHeader(BYTE*, UINT, ULONGLONG)
{
    CZipException::Throw(CZipException::internal);
}

bool CZipArchive::KencEncrypt(BYTE*, BYTE*, UINT*, UINT)
{
    return false;
}

bool CZipArchive::KencDecrypt(const BYTE*, BYTE*, UINT)
{
    return false;
}

bool CZipArchive::KencPlainSize(const BYTE*, ULONGLONG, ULONGLONG&)
{
    return false;
}

CString CZipArchive::KencErrorText() const
{
    return CString();
}
