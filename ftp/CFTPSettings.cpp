/*
 * Holds the connection options of an FTP upload and builds the list of files to send. AddFile
 * reads m_csFolder at the moment of the call and stores finished remote paths in m_arrFiles, so
 * the folder must be set first and a later change leaves earlier entries as they are. Assignment
 * between settings appends to the list instead of replacing it. The static helpers join and split
 * the two 32-bit halves that Windows uses for file sizes.
 */
#include "CFTPSettings.h"

CFTPFileObj::CFTPFileObj() : m_nSize(0), m_nResumeOffset(0) {}

// Members are copied by name here and in operator=, so a new field must be added to both or copied
// entries lose it.
CFTPFileObj::CFTPFileObj(const CFTPFileObj& other)
    : m_csLocalPath(other.m_csLocalPath),
      m_csRemotePath(other.m_csRemotePath),
      m_csRemoteFolder(other.m_csRemoteFolder),
      m_nSize(other.m_nSize),
      m_nResumeOffset(other.m_nResumeOffset)
{
}

CFTPFileObj::~CFTPFileObj() {}

CFTPFileObj& CFTPFileObj::operator=(const CFTPFileObj& other)
{
    m_csLocalPath = other.m_csLocalPath;
    m_csRemotePath = other.m_csRemotePath;
    m_csRemoteFolder = other.m_csRemoteFolder;
    m_nSize = other.m_nSize;
    m_nResumeOffset = other.m_nResumeOffset;
    return *this;
}

CFTPSettings::CFTPSettings()
{
    _Initialize();
}

CFTPSettings::~CFTPSettings() {}

void CFTPSettings::_Initialize()
{
    m_csFolder.Empty();
    m_csHost.Empty();
    m_csUnused1.Empty();
    m_csUnused2.Empty();
    m_csUsername.Empty();
    m_csPassword.Empty();
    m_nPort = 21;
    m_bBinary = TRUE;
    m_bPassiveMode = FALSE;
    m_bUsePreConfig = TRUE;
    m_bUseFTPProxy = FALSE;
    m_csFTPProxyUsername.Empty();
    m_csFTPProxyPass.Empty();
    m_bFTPProxyAuth = FALSE;
    m_dMaxRate = 0.0;
    m_nUnused = 0;
    m_dwTimeout = 15000;
    m_bRetryOnError = TRUE;
    m_nMaxTries = 5;
    m_bAskOverwrite = FALSE;
}

const CFTPSettings& CFTPSettings::operator=(const CFTPSettings& source)
{
    // Self-assignment must stop here: the loop below reads GetSize again each round, so appending
    // a non-empty list to itself would never reach the end.
    if (this == &source)
        return *this;
    m_csFolder = source.m_csFolder;
    m_csHost = source.m_csHost;
    m_csUnused1 = source.m_csUnused1;
    m_csUnused2 = source.m_csUnused2;
    m_csUsername = source.m_csUsername;
    m_csPassword = source.m_csPassword;
    m_nPort = source.m_nPort;
    m_bBinary = source.m_bBinary;
    m_bPassiveMode = source.m_bPassiveMode;
    m_bUsePreConfig = source.m_bUsePreConfig;
    m_bUseFTPProxy = source.m_bUseFTPProxy;
    m_csFTPProxy = source.m_csFTPProxy;
    m_csFTPProxyUsername = source.m_csFTPProxyUsername;
    m_csFTPProxyPass = source.m_csFTPProxyPass;
    m_bFTPProxyAuth = source.m_bFTPProxyAuth;
    m_dMaxRate = source.m_dMaxRate;
    m_nUnused = source.m_nUnused;
    m_dwTimeout = source.m_dwTimeout;
    m_bRetryOnError = source.m_bRetryOnError;
    m_nMaxTries = source.m_nMaxTries;
    m_bAskOverwrite = source.m_bAskOverwrite;
    for (INT_PTR i = 0; i < source.m_arrFiles.GetSize(); i++)
        m_arrFiles.Add(source.m_arrFiles[i]);
    return *this;
}

// With folder a\b and name c\d.txt the joined text is a\b\c\d.txt, which gives the remote folder
// a\b\c, backslashes kept, and the remote path a/b/c/d.txt. Without any backslash the remote
// folder stays empty.
int CFTPSettings::AddFile(const CString& csRemoteName, const CString& csLocalPath, unsigned __int64 nSize)
{
    CFTPFileObj entry;
    entry.m_csLocalPath = csLocalPath;
    CString remote;
    if (!m_csFolder.IsEmpty()) {
        remote = m_csFolder;
        if (remote.Right(1) != "\\")
            remote += "\\";
        remote += csRemoteName;
    } else {
        remote = csRemoteName;
    }
    // Folders are split at "\" only, before the separators are turned round.
    int slash = remote.ReverseFind('\\');
    entry.m_csRemoteFolder = slash >= 0 ? remote.Left(slash) : CString();
    remote.Replace('\\', '/');
    entry.m_csRemotePath = remote;
    // A size of 0 means not known and is looked up on disk; the result is 0 again for an empty or
    // missing file.
    entry.m_nSize = nSize != 0 ? nSize : GetFileSize(csLocalPath);
    entry.m_nResumeOffset = 0;
    m_arrFiles.Add(entry);
    return 0;
}

DWORD CFTPSettings::GetFilesSize() const
{
    return static_cast<DWORD>(m_arrFiles.GetSize());
}

unsigned __int64 CFTPSettings::GetFileSize(const CString& csPath)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(csPath, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    return MakeUnsignedInt64(data.nFileSizeHigh, data.nFileSizeLow);
}

unsigned __int64 CFTPSettings::MakeUnsignedInt64(DWORD dwHigh, DWORD dwLow)
{
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined; high 1 and low 5
    // give 4294967301.
    return (static_cast<unsigned __int64>(dwHigh) << 32) | dwLow;
}

void CFTPSettings::SplitUnsignedInt64(const unsigned __int64& nValue, DWORD& dwHigh, DWORD& dwLow)
{
    dwHigh = static_cast<DWORD>(nValue >> 32);
    dwLow = static_cast<DWORD>(nValue);
}
