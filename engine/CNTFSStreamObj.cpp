/*
 * Keeps one named stream and moves it to and from an archive as a reserved number, name, size and
 * then the raw bytes. The object owns its buffer: SetData and the destructor free it, and loading
 * replaces it.
 */
#include "CNTFSStreamObj.h"

#include <stdlib.h>

IMPLEMENT_SERIAL(CNTFSStreamObj, CObject, 0)

namespace {

// Data is read in pieces, so a damaged size cannot make us allocate more
// than the file holds.
const UINT kReadPiece = 64 * 1024;

}  // namespace

CNTFSStreamObj::CNTFSStreamObj() : m_nSize(0), m_pData(NULL), m_nReserved(0)
{
}

CNTFSStreamObj::CNTFSStreamObj(const CString& name, LONG size)
    : m_csName(name), m_nSize(size), m_pData(NULL), m_nReserved(0)
{
}

CNTFSStreamObj::~CNTFSStreamObj()
{
    free(m_pData);
}

void CNTFSStreamObj::SetData(BYTE* pData)
{
    free(m_pData);
    m_pData = pData;
}

void CNTFSStreamObj::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(0) << m_csName << m_nSize;
        if (m_nSize > 0) {
            if (m_pData != NULL) {
                ar.Write(m_pData, static_cast<UINT>(m_nSize));
            } else {
                // A stream that was never read is stored as zeros, as its size says.
                static const BYTE zeros[4096] = {};
                // A size of 10000 goes out as 4096, 4096 and 1808 zeros.
                for (LONG left = m_nSize; left > 0; left -= sizeof(zeros))
                    ar.Write(zeros, static_cast<UINT>(left < (LONG)sizeof(zeros) ? left : (LONG)sizeof(zeros)));
            }
        }
        return;
    }
    ar >> m_nReserved >> m_csName >> m_nSize;
    // Dropping the old buffer lets the realloc below start from NULL.
    SetData(NULL);
    if (m_nSize < 0)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    if (m_nSize == 0)
        return;
    UINT done = 0;
    const UINT total = static_cast<UINT>(m_nSize);
    // A size of 150000 is read as 65536, 65536 and 18928 bytes.
    while (done < total) {
        UINT piece = total - done < kReadPiece ? total - done : kReadPiece;
        // The result goes into its own pointer first: when realloc fails, m_pData still holds the
        // old block and the destructor can free it.
        BYTE* grown = static_cast<BYTE*>(realloc(m_pData, done + piece));
        if (grown == NULL)
            AfxThrowMemoryException();
        m_pData = grown;
        if (ar.Read(m_pData + done, piece) != piece)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        done += piece;
    }
}
