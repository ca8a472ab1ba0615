// One named stream of a file: its name, its size and, once read, its content.
// Stored as an object record of a ".streams" file.
#pragma once
#include <windows.h>
#include <afx.h>

class CNTFSStreamObj : public CObject
{
    DECLARE_SERIAL(CNTFSStreamObj)
public:
    CNTFSStreamObj();
    CNTFSStreamObj(const CString& name, LONG size);
    ~CNTFSStreamObj() override;

    // Loading checks the size against the bytes that are really there and
    // throws CArchiveException for a negative size or missing data.
    void Serialize(CArchive& ar) override;

    // Takes ownership of a malloc'ed buffer of m_nSize bytes.
    void SetData(BYTE* pData);

    CString m_csName;  // without the leading ":" and the ":$DATA" suffix
    LONG m_nSize;
    BYTE* m_pData;     // malloc'ed, owned; NULL while not read
    DWORD m_nReserved;
};
