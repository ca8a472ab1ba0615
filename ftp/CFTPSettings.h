// What the FTP engine needs to reach a server, and the list of files to send.
// The caller writes the public members directly.
#pragma once
#include <windows.h>

#include <afx.h>
#include <afxtempl.h>

#include "KelvaneFTP.h"

class KFTP_API CFTPFileObj
{
public:
    CFTPFileObj();
    CFTPFileObj(const CFTPFileObj& other);
    virtual ~CFTPFileObj();
    CFTPFileObj& operator=(const CFTPFileObj& other);

    CString m_csLocalPath;
    CString m_csRemotePath;    // "/" as separator
    CString m_csRemoteFolder;  // created on the server before the first upload into it
    unsigned __int64 m_nSize;
    unsigned __int64 m_nResumeOffset;  // 0 = send the whole file
};

class KFTP_API CFTPSettings
{
public:
    CFTPSettings();
    CFTPSettings(const CFTPSettings& other) = delete;
    virtual ~CFTPSettings();

    // Resets everything but the list and the proxy address.
    void _Initialize();
    // Copies every member but the list, then appends the source's entries.
    const CFTPSettings& operator=(const CFTPSettings& source);

    int AddFile(const CString& csRemoteName, const CString& csLocalPath, unsigned __int64 nSize);
    // The number of entries, not a byte total.
    DWORD GetFilesSize() const;

    static unsigned __int64 GetFileSize(const CString& csPath);
    static unsigned __int64 MakeUnsignedInt64(DWORD dwHigh, DWORD dwLow);
    static void SplitUnsignedInt64(const unsigned __int64& nValue, DWORD& dwHigh, DWORD& dwLow);

    CArray<CFTPFileObj, const CFTPFileObj&> m_arrFiles;
    CString m_csFolder;
    CString m_csHost;
    CString m_csUnused1;
    CString m_csUnused2;
    CString m_csUsername;  // empty = no name and no password
    CString m_csPassword;
    WORD m_nPort;
    BOOL m_bBinary;
    BOOL m_bPassiveMode;
    BOOL m_bUsePreConfig;
    BOOL m_bUseFTPProxy;
    CString m_csFTPProxy;
    CString m_csFTPProxyUsername;
    CString m_csFTPProxyPass;
    BOOL m_bFTPProxyAuth;
    double m_dMaxRate;  // bytes per millisecond; 0 or less = no limit
    int m_nUnused;
    DWORD m_dwTimeout;  // for opening the connection, in milliseconds
    BOOL m_bRetryOnError;
    BYTE m_nMaxTries;
    BOOL m_bAskOverwrite;
};
