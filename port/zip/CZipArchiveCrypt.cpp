// Per-entry encryption of whole files (".kenc" entries) through the owned
// cipher engine.
#include "CZipArchive.h"

#include <string.h>
#include "CFileCryptEngine.h"

// Gives the archive one cipher engine for whole files and passes on the calls that adding and
// extracting need. SetEncryption creates the engine when there is none and keys it, so it must
// have run with encryption on before a header is built or parsed or data is enciphered or
// deciphered. Dropping the engine deletes it only when it is owned, and clears the pointer so that
// a second call finds nothing.
void CZipArchive::DeleteCryptEngine()
{
    if (m_bOwnsEngine)
        delete m_pCryptEngine;
    m_pCryptEngine = NULL;
    m_bOwnsEngine = false;
}

void CZipArchive::SetEncryption(bool bOn, CString password, CString tempFolder, int keySize)
{
    m_bEncryptionOn = bOn;
    if (bOn) {
        // An engine already present is keyed again rather than replaced, which keeps its ownership
        // flag as it was.
        if (m_pCryptEngine == NULL) {
            m_pCryptEngine = new CFileCryptEngine;
            m_bOwnsEngine = true;
        }
        m_csEncryptionTempFolder = tempFolder;
        m_csPassword = password;
        m_pCryptEngine->SetKey(password, 0);
        m_pCryptEngine->InitForKeySize(keySize);
        m_pCryptEngine->ResetChain();
    } else {
        m_csEncryptionTempFolder.Empty();
        m_csPassword.Empty();
    }
    m_csSuffix = ".kenc";
    m_csExtension = "kenc";
}

BOOL CZipArchive::CheckPassword(CString password, const BYTE verifier[32], int keySize)
{
    // A separate engine works out the signature, so a trial password leaves the archive's own key
    // and chain untouched.
    CFileCryptEngine engine;
    engine.SetKey(password, 0);
    if (!engine.InitForKeySize(keySize))
        return FALSE;
    BYTE signature[32];
    engine.GetKeySignature(signature);
    return memcmp(signature, verifier, sizeof(signature)) == 0;
}

int CZipArchive::GetPasswordVerifier(BYTE out[32])
{
    if (m_pCryptEngine != NULL)
        m_pCryptEngine->GetKeySignature(out);
    else
        memset(out, 0, 32);
    return 1;
}

void CZipArchive::KencResetChain()
{
    if (m_pCryptEngine != NULL)
        m_pCryptEngine->ResetChain();
}

UINT CZipArchive::KencBuildHeader(BYTE* out, UINT capacity, ULONGLONG plainSize)
{
    UINT n = m_pCryptEngine->BuildHeader(out, capacity, plainSize, 0);
    // A zero length becomes an exception here.
    if (n == 0)
        CZipException::Throw(CZipException::tooBigSize, m_storage.GetFilePath());
    return n;
}

bool CZipArchive::KencEncrypt(BYTE* in, BYTE* out, UINT* length, UINT capacity)
{
    return m_pCryptEngine->Encrypt(in, out, length, capacity) != FALSE;
}

bool CZipArchive::KencDecrypt(const BYTE* in, BYTE* out, UINT length)
{
    return m_pCryptEngine->Decrypt(in, out, length) != FALSE;
}

bool CZipArchive::KencPlainSize(const BYTE* header, ULONGLONG storedLength, ULONGLONG& plainSize)
{
    return m_pCryptEngine->ParseHeader(header, storedLength, plainSize) != FALSE;
}

CString CZipArchive::KencErrorText() const
{
    return m_pCryptEngine != NULL ? m_pCryptEngine->GetErrorText() : CString();
}
