/*
 * Buffers a CFile in one direction and turns strings, counts and object graphs into bytes and
 * back. Storing appends to m_buf at m_nCur until Flush; loading consumes from m_nCur up to m_nMax
 * and TopUpBuffer refills. WriteObject and ReadObject number classes and objects in the order they
 * first appear, so a repeated pointer becomes an index, and both sides must make the same calls in
 * the same order. Close has to run while the CFile is still usable, as it writes pending bytes or
 * seeks back over unread ones.
 */
#include "afx.h"

#include <limits.h>
#include <string.h>

#include <algorithm>

namespace {

// Object tags: what precedes every object or class reference.
const WORD kNullTag = 0;            // a null object
// Equal to kClassTag | 0x7FFF, which no known class produces: indexes from 0x7FFF up take the
// kBigObjectTag form.
const WORD kNewClassTag = 0xFFFF;   // a class record follows
const WORD kClassTag = 0x8000;      // ORed with a known class's index
const WORD kBigObjectTag = 0x7FFF;  // a u32 index or class tag follows
const DWORD kBigClassTag = 0x80000000;
const DWORD kMaxMapCount = 0x3FFFFFFE;

// Length prefixes of texts and counts.
const BYTE kByteLenEscape = 0xFF;
const WORD kUnicodeMarker = 0xFFFE;  // after kByteLenEscape: UTF-16 text
const WORD kWordLenEscape = 0xFFFF;
const DWORD kDwordLenEscape = 0xFFFFFFFF;
const WORD kCountEscape = 0xFFFF;

const UINT kMaxClassName = 64;  // NUL included
const int kMinBufSize = 128;
// Texts whose length the file cannot vouch for are read in steps of this.
const size_t kTextChunk = 64 * 1024;

}  // namespace

// The CFile is borrowed: it must outlive the archive, and neither Close nor Abort closes it. A
// schema of -1 means none is pending, and a tiny nBufSize is raised to 128.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*)
    : m_pDocument(NULL),
      m_nMapCount(0),
      m_pFile(pFile),
      m_nMode(nMode),
      m_nObjectSchema(static_cast<UINT>(-1)),
      m_buf(std::max(nBufSize, kMinBufSize)),
      m_nCur(0),
      m_nMax(0),
      m_bMapsReady(false)
{
    if (pFile != NULL)
        m_strFileName = pFile->GetFilePath();
}

CArchive::~CArchive()
{
    // A destructor must not throw, so a failed final flush is swallowed here; callers who need to
    // hear of write errors call Close themselves.
    if (m_pFile != NULL && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Close();
        } catch (CException* e) {
            e->Delete();
        } catch (...) {
        }
    }
    Abort();
}

BOOL CArchive::IsBufferEmpty() const
{
    return IsLoading() ? m_nCur == m_nMax : m_nCur == 0;
}

// The schema can be taken once: reading it resets it to -1, and a second call returns that.
UINT CArchive::GetObjectSchema()
{
    UINT nResult = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return nResult;
}

void CArchive::Throw(int cause) const
{
    AfxThrowArchiveException(cause, m_strFileName);
}

void CArchive::CheckStoring() const
{
    if (!IsStoring())
        Throw(CArchiveException::readOnly);
    if (m_pFile == NULL)
        Throw(CArchiveException::genericException);
}

void CArchive::CheckLoading() const
{
    if (!IsLoading())
        Throw(CArchiveException::writeOnly);
}

void CArchive::Flush()
{
    if (m_pFile == NULL)
        return;
    if (IsLoading()) {
        // Give back what was read ahead, so the file stands where the caller stopped.
        size_t unread = m_nMax - m_nCur;
        m_nCur = m_nMax = 0;
        // With 4096 bytes read ahead and 100 used, this seeks by -3996.
        if (unread != 0)
            m_pFile->Seek(-static_cast<LONGLONG>(unread), CFile::current);
    } else {
        size_t n = m_nCur;
        m_nCur = 0;  // a failed write is not retried by Close
        if (n != 0)
            m_pFile->Write(m_buf.data(), static_cast<UINT>(n));
    }
}

void CArchive::Close()
{
    Flush();
    m_pFile = NULL;
}

void CArchive::Abort()
{
    m_pFile = NULL;
    m_nCur = m_nMax = 0;
    m_storeMap.clear();
    m_loadArray.clear();
    m_schemaMap.clear();
    m_bMapsReady = false;
}

// Slides unread bytes to the front, then reads into the space behind them. Returns 0 at end of
// file, without a file, or when the buffer is already full of unread bytes.
UINT CArchive::TopUpBuffer()
{
    if (m_pFile == NULL)
        return 0;
    if (m_nCur != 0) {
        memmove(m_buf.data(), m_buf.data() + m_nCur, m_nMax - m_nCur);
        m_nMax -= m_nCur;
        m_nCur = 0;
    }
    if (m_nMax == m_buf.size())
        return 0;
    UINT n = m_pFile->Read(m_buf.data() + m_nMax, static_cast<UINT>(m_buf.size() - m_nMax));
    m_nMax += n;
    return n;
}

// nBytesNeeded must not exceed m_buf.size(): a full buffer makes TopUpBuffer return 0, which is
// thrown here as end of file.
void CArchive::FillBuffer(UINT nBytesNeeded)
{
    CheckLoading();
    while (m_nMax - m_nCur < nBytesNeeded) {
        if (TopUpBuffer() == 0)
            Throw(CArchiveException::endOfFile);
    }
}

bool CArchive::GetByte(BYTE& ch)
{
    if (!PeekByte(ch))
        return false;
    ++m_nCur;
    return true;
}

// On success m_nCur indexes the returned byte, even after a refill, so callers may consume it with
// ++m_nCur.
bool CArchive::PeekByte(BYTE& ch)
{
    if (m_nCur == m_nMax && TopUpBuffer() == 0)
        return false;
    ch = m_buf[m_nCur];
    return true;
}

// Returns fewer bytes than asked at end of data and does not throw; callers compare the count.
UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    CheckLoading();
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nMax) {
        if (m_nCur == m_nMax) {
            // Large blocks go straight from the file to the caller.
            if (nMax - done >= m_buf.size() && m_pFile != NULL) {
                UINT got = m_pFile->Read(out + done, nMax - done);
                if (got == 0)
                    break;
                done += got;
                continue;
            }
            if (TopUpBuffer() == 0)
                break;
        }
        size_t n = std::min<size_t>(m_nMax - m_nCur, nMax - done);
        memcpy(out + done, m_buf.data() + m_nCur, n);
        m_nCur += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    CheckStoring();
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    if (nMax <= m_buf.size() - m_nCur) {
        memcpy(m_buf.data() + m_nCur, in, nMax);
        m_nCur += nMax;
        return;
    }
    // Pending bytes go out first, or a large block written directly would land ahead of them.
    Flush();
    if (nMax >= m_buf.size()) {
        m_pFile->Write(in, nMax);
        return;
    }
    memcpy(m_buf.data(), in, nMax);
    m_nCur = nMax;
}

// Counts buffered bytes plus the rest of the file. False means the amount is unknown, not zero,
// and callers then do without the check.
bool CArchive::BytesLeft(ULONGLONG& nLeft) const
{
    if (m_pFile == NULL)
        return false;
    // Pipes and devices report no useful length.
    if (m_pFile->m_hFile != CFile::hFileNull && GetFileType(m_pFile->m_hFile) != FILE_TYPE_DISK)
        return false;
    try {
        ULONGLONG len = m_pFile->GetLength();
        ULONGLONG pos = m_pFile->GetPosition();
        nLeft = (m_nMax - m_nCur) + (len > pos ? len - pos : 0);
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

// Replaces out with exactly nBytes bytes or throws. The length comes from the stream, so it is
// compared with what the file still holds before memory is reserved for it.
void CArchive::ReadTextBytes(ULONGLONG nBytes, std::string& out)
{
    CheckLoading();
    out.clear();
    if (nBytes <= m_nMax - m_nCur) {
        out.assign(reinterpret_cast<const char*>(m_buf.data()) + m_nCur, static_cast<size_t>(nBytes));
        m_nCur += static_cast<size_t>(nBytes);
        return;
    }
    ULONGLONG nLeft = 0;
    bool known = BytesLeft(nLeft);
    if (known && nBytes > nLeft)
        Throw(CArchiveException::endOfFile);
    if (nBytes > INT_MAX)
        Throw(CArchiveException::genericException);
    size_t total = static_cast<size_t>(nBytes);
    // With a known file size one read is enough; otherwise out grows by 64 KB at a time, so a
    // damaged length fails at end of file before its full size is allocated.
    size_t step = known ? total : kTextChunk;
    while (out.size() < total) {
        size_t want = std::min(total - out.size(), step);
        size_t old = out.size();
        out.resize(old + want);
        if (Read(&out[old], static_cast<UINT>(want)) != want)
            Throw(CArchiveException::endOfFile);
    }
}

// Undoes WriteStringLength: each escape value leads on to the next wider field, so FF 2C 01 gives
// 300. The marker FF FE FF sets nCharSize to 2 and restarts at the byte field; the length then
// counts UTF-16 units, not bytes.
ULONGLONG CArchive::ReadStringLength(CArchive& ar, int& nCharSize)
{
    nCharSize = 1;
    BYTE bLen;
    ar >> bLen;
    if (bLen < kByteLenEscape)
        return bLen;
    WORD wLen;
    ar >> wLen;
    if (wLen == kUnicodeMarker) {
        nCharSize = 2;
        ar >> bLen;
        if (bLen < kByteLenEscape)
            return bLen;
        ar >> wLen;
        if (wLen < kWordLenEscape)
            return wLen;
    } else if (wLen < kUnicodeMarker) {
        return wLen;
    }
    DWORD dwLen;
    ar >> dwLen;
    if (dwLen < kDwordLenEscape)
        return dwLen;
    ULONGLONG qwLen;
    ar >> qwLen;
    return qwLen;
}

// Picks the narrowest form: 254 is the byte FE, 255 becomes FF FF 00, and 65534 becomes FF FF FF
// FE FF 00 00, since the word 0xFFFE is taken by the Unicode marker.
void CArchive::WriteStringLength(CArchive& ar, ULONGLONG nLength, bool bUnicode)
{
    if (bUnicode)
        ar << kByteLenEscape << kUnicodeMarker;
    if (nLength < kByteLenEscape) {
        ar << static_cast<BYTE>(nLength);
        return;
    }
    ar << kByteLenEscape;
    if (nLength < kUnicodeMarker) {
        ar << static_cast<WORD>(nLength);
        return;
    }
    ar << kWordLenEscape;
    if (nLength < kDwordLenEscape) {
        ar << static_cast<DWORD>(nLength);
        return;
    }
    ar << kDwordLenEscape << static_cast<ULONGLONG>(nLength);
}

CArchive& CArchive::operator<<(LPCSTR lpsz)
{
    size_t len = lpsz == NULL ? 0 : strlen(lpsz);
    WriteStringLength(*this, len, false);
    Write(lpsz, static_cast<UINT>(len));
    return *this;
}

CArchive& CArchive::operator>>(bool& b)
{
    BYTE by;
    ReadValue(by);
    b = by != 0;
    return *this;
}

CArchive& operator<<(CArchive& ar, const CString& str)
{
    CArchive::WriteStringLength(ar, static_cast<ULONGLONG>(str.GetLength()), false);
    ar.Write(str.GetString(), static_cast<UINT>(str.GetLength()));
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& str)
{
    int nCharSize;
    ULONGLONG nLength = CArchive::ReadStringLength(ar, nCharSize);
    std::string bytes;
    ar.ReadTextBytes(nLength * nCharSize, bytes);
    if (nCharSize == 1) {
        str = CString(bytes.data(), static_cast<int>(bytes.size()));
        return ar;
    }
    std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
    memcpy(&wide[0], bytes.data(), wide.size() * sizeof(wchar_t));
    int nWide = static_cast<int>(wide.size());
    // The first call only measures the converted text, the second fills the buffer. Empty text
    // yields 0 and leaves result empty.
    int nAnsi = WideCharToMultiByte(CP_ACP, 0, wide.data(), nWide, NULL, 0, NULL, NULL);
    CString result;
    if (nAnsi > 0) {
        LPSTR p = result.GetBufferSetLength(nAnsi);
        WideCharToMultiByte(CP_ACP, 0, wide.data(), nWide, p, nAnsi, NULL, NULL);
        result.ReleaseBuffer(nAnsi);
    }
    str = result;
    return ar;
}

void CArchive::WriteString(LPCSTR lpsz)
{
    Write(lpsz, static_cast<UINT>(strlen(lpsz)));
}

// Reads up to nMax characters plus a terminator, so lpsz needs nMax + 1 bytes. LF, CR and CRLF end
// a line and are consumed, not stored. A longer line continues in the next call. NULL means the
// data ended before the first character.
LPSTR CArchive::ReadString(LPSTR lpsz, UINT nMax)
{
    CheckLoading();
    UINT nRead = 0;
    BYTE ch;
    while (nRead < nMax) {
        if (!GetByte(ch)) {
            if (nRead == 0)
                return NULL;
            break;
        }
        if (ch == '\n')
            break;
        if (ch == '\r') {
            if (PeekByte(ch) && ch == '\n')
                ++m_nCur;
            break;
        }
        lpsz[nRead++] = static_cast<char>(ch);
    }
    lpsz[nRead] = '\0';
    return lpsz;
}

// The any flag separates an empty line, which returns TRUE with an empty string, from the end of
// data, which returns FALSE.
BOOL CArchive::ReadString(CString& rString)
{
    CheckLoading();
    std::string line;
    bool any = false;
    BYTE ch;
    while (GetByte(ch)) {
        any = true;
        if (ch == '\n')
            break;
        if (ch == '\r') {
            if (PeekByte(ch) && ch == '\n')
                ++m_nCur;
            break;
        }
        line += static_cast<char>(ch);
    }
    rString = CString(line.data(), static_cast<int>(line.size()));
    return any;
}

DWORD_PTR CArchive::ReadCount()
{
    WORD wCount;
    *this >> wCount;
    if (wCount != kCountEscape)
        return wCount;
    DWORD dwCount;
    *this >> dwCount;
    // Every element takes at least a byte, so a longer count is damage.
    ULONGLONG nLeft;
    if (BytesLeft(nLeft) && dwCount > nLeft)
        Throw(CArchiveException::endOfFile);
    return dwCount;
}

// Counts up to 65534 take one WORD; 65535 becomes FF FF followed by the DWORD FF FF 00 00. A count
// beyond 32 bits throws, as the format has no wider field.
void CArchive::WriteCount(DWORD_PTR dwCount)
{
    if (dwCount < kCountEscape) {
        *this << static_cast<WORD>(dwCount);
        return;
    }
    if (static_cast<ULONGLONG>(dwCount) > 0xFFFFFFFFull)
        Throw(CArchiveException::genericException);
    *this << kCountEscape << static_cast<DWORD>(dwCount);
}

void CArchive::CheckCount() const
{
    if (m_nMapCount >= kMaxMapCount)
        Throw(CArchiveException::badIndex);
}

void CArchive::EnsureStoreMap()
{
    if (!m_bMapsReady) {
        m_nMapCount = 1;  // 0 is the null object
        m_bMapsReady = true;
    }
}

// Slot 0 holds the null object, which keeps m_loadArray.size() equal to m_nMapCount and lets tag 0
// resolve like other references.
void CArchive::EnsureLoadArray()
{
    if (!m_bMapsReady) {
        m_loadArray.push_back({NULL, false});
        m_nMapCount = 1;
        m_bMapsReady = true;
    }
}

void CArchive::SetStoreParams(UINT nHashSize, UINT)
{
    m_storeMap.reserve(nHashSize);
}

void CArchive::SetLoadParams(UINT nGrowBy)
{
    m_loadArray.reserve(nGrowBy);
}

// Gives an object an index without writing it, so later references are stored as that index. The
// loading side must map its counterpart at the same point, or later indexes shift. NULL takes no
// index.
void CArchive::MapObject(const CObject* pOb)
{
    if (IsStoring()) {
        EnsureStoreMap();
        if (pOb != NULL && m_storeMap.find(pOb) == m_storeMap.end()) {
            CheckCount();
            m_storeMap[pOb] = m_nMapCount++;
        }
    } else {
        EnsureLoadArray();
        if (pOb != NULL) {
            CheckCount();
            m_loadArray.push_back({const_cast<CObject*>(pOb), false});
            ++m_nMapCount;
        }
    }
}

// Classes share one index sequence with objects. Known class 3 is written as 0x8003; an index of
// 0x7FFF or above as the word 0x7FFF and a DWORD with the top bit set.
void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    CheckStoring();
    if (pClassRef->m_wSchema == 0xFFFF)
        AfxThrowNotSupportedException();  // not serialisable
    EnsureStoreMap();
    auto it = m_storeMap.find(pClassRef);
    if (it != m_storeMap.end()) {
        DWORD nClassIndex = it->second;
        if (nClassIndex < kBigObjectTag)
            *this << static_cast<WORD>(kClassTag | nClassIndex);
        else
            *this << kBigObjectTag << (kBigClassTag | nClassIndex);
        return;
    }
    *this << kNewClassTag;
    pClassRef->Store(*this);
    CheckCount();
    m_storeMap[pClassRef] = m_nMapCount++;
}

// With an empty map, the first object's class takes index 1 and the object 2; a second object of
// that class writes 0x8001 and takes 3. Writing the first again emits just 0x0002.
void CArchive::WriteObject(const CObject* pOb)
{
    CheckStoring();
    EnsureStoreMap();
    if (pOb == NULL) {
        *this << kNullTag;
        return;
    }
    auto it = m_storeMap.find(pOb);
    if (it != m_storeMap.end()) {
        DWORD nObIndex = it->second;
        if (nObIndex < kBigObjectTag)
            *this << static_cast<WORD>(nObIndex);
        else
            *this << kBigObjectTag << nObIndex;
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    CheckCount();
    // Mapped before Serialize, so a member that points back to this object writes an index instead
    // of recursing without end.
    m_storeMap[pOb] = m_nMapCount++;
    const_cast<CObject*>(pOb)->Serialize(*this);
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef)
{
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef);
}

// Reads one tag and returns the class, or NULL with the index in pObTag when the tag refers to an
// object; pSchema is left unset on that path. Pass a NULL pObTag only where a class must follow.
CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    CheckLoading();
    if (pClassRefRequested != NULL && pClassRefRequested->m_wSchema == 0xFFFF)
        AfxThrowNotSupportedException();
    EnsureLoadArray();

    WORD wTag;
    *this >> wTag;
    // Both tag widths are brought to one form in which bit 31 marks a class: 0x8003 becomes
    // 0x80000003 and 0x0003 stays 3. kNewClassTag becomes 0x80007FFF and so passes the class test
    // below.
    DWORD obTag;
    if (wTag == kBigObjectTag)
        *this >> obTag;
    else
        obTag = (static_cast<DWORD>(wTag & kClassTag) << 16) | (wTag & ~kClassTag);

    if (!(obTag & kBigClassTag)) {
        // An object reference, not a class.
        if (pObTag == NULL)
            Throw(CArchiveException::badIndex);
        *pObTag = obTag;
        return NULL;
    }

    CRuntimeClass* pClassRef;
    UINT nSchema;
    if (wTag == kNewClassTag) {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (pClassRef == NULL)
            Throw(CArchiveException::badClass);
        // A versionable class accepts a different stored schema, which is remembered for later
        // back references to the class; others must match exactly.
        if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema) {
            if (!(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
                Throw(CArchiveException::badSchema);
            m_schemaMap[pClassRef] = nSchema;
        }
        CheckCount();
        m_loadArray.push_back({pClassRef, true});
        ++m_nMapCount;
    } else {
        DWORD nClassIndex = obTag & ~kBigClassTag;
        // The isClass test stops an object's slot from being cast to CRuntimeClass, as both kinds
        // share one array.
        if (nClassIndex == 0 || nClassIndex >= m_loadArray.size() || !m_loadArray[nClassIndex].isClass)
            Throw(CArchiveException::badIndex);
        pClassRef = static_cast<CRuntimeClass*>(m_loadArray[nClassIndex].p);
        auto it = m_schemaMap.find(pClassRef);
        nSchema = it != m_schemaMap.end() ? it->second : (pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA);
    }

    if (pClassRefRequested != NULL && !pClassRef->IsDerivedFrom(pClassRefRequested))
        Throw(CArchiveException::badClass);
    if (pSchema != NULL)
        *pSchema = nSchema;
    else
        m_nObjectSchema = nSchema;
    if (pObTag != NULL)
        *pObTag = obTag;
    return pClassRef;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    CheckLoading();
    UINT nSchema;
    DWORD obTag;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);

    if (pClassRef == NULL) {
        if (obTag >= m_loadArray.size() || m_loadArray[obTag].isClass)
            Throw(CArchiveException::badIndex);
        CObject* pOb = static_cast<CObject*>(m_loadArray[obTag].p);
        if (pOb != NULL && pClassRefRequested != NULL && !pOb->IsKindOf(pClassRefRequested))
            Throw(CArchiveException::badClass);
        return pOb;
    }

    CheckCount();
    CObject* pOb = pClassRef->CreateObject();
    if (pOb == NULL)
        Throw(CArchiveException::badClass);
    // Added before Serialize, in the same order as WriteObject, so a reference back to this object
    // during loading finds it.
    m_loadArray.push_back({pOb, false});
    ++m_nMapCount;
    // Serialize may read nested objects, which set their own schema; the outer value is put back
    // afterwards.
    UINT nSchemaSave = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    pOb->Serialize(*this);
    m_nObjectSchema = nSchemaSave;
    return pOb;
}

CArchive& operator<<(CArchive& ar, const CObject* pOb)
{
    ar.WriteObject(pOb);
    return ar;
}

CArchive& operator>>(CArchive& ar, CObject*& pOb)
{
    pOb = ar.ReadObject(NULL);
    return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& pOb)
{
    pOb = ar.ReadObject(NULL);
    return ar;
}

void CRuntimeClass::Store(CArchive& ar) const
{
    size_t nLen = strlen(m_lpszClassName);
    if (nLen > 0xFFFF)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    ar << static_cast<WORD>(m_wSchema) << static_cast<WORD>(nLen);
    ar.Write(m_lpszClassName, static_cast<UINT>(nLen));
}

// NULL means a name of 64 characters or more, a truncated record or a NULL from FromName;
// ReadClass reports it as badClass.
CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    WORD wSchema;
    WORD nLen;
    ar >> wSchema >> nLen;
    *pwSchemaNum = wSchema;
    char szClassName[kMaxClassName];
    if (nLen >= kMaxClassName || ar.Read(szClassName, nLen) != nLen)
        return NULL;
    szClassName[nLen] = '\0';
    return FromName(szClassName);
}
