/*
 * Keeps a shell item-id list in shell allocator memory and moves it through an MFC archive. The
 * size and copy helpers rest on one walk over the item counts, which relies on a well-formed list.
 * Loading does not use that walk on archive data: Serialize reads the bytes into a buffer, checks
 * each count against the buffer's end, and only then allocates the list that replaces m_pidl.
 */
#include <windows.h>

#include "CPidl.h"

#include <string.h>

#include <vector>

IMPLEMENT_SERIAL(CPidl, CObject, 0)

namespace {

// The terminator is an item count of zero, so it is just the size of the count field.
const UINT kTerminatorSize = sizeof(USHORT);
const DWORD kReadStep = 0x10000;

// Bytes of the items without the terminator.
UINT ItemBytes(LPCITEMIDLIST pidl)
{
    UINT n = 0;
    if (pidl == NULL)
        return 0;
    for (const BYTE* p = reinterpret_cast<const BYTE*>(pidl);; ) {
        USHORT cb = reinterpret_cast<const SHITEMID*>(p)->cb;
        if (cb == 0)
            return n;
        n += cb;
        p += cb;
    }
}

LPITEMIDLIST AllocList(UINT nSize)
{
    return static_cast<LPITEMIDLIST>(CoTaskMemAlloc(nSize));
}

}  // namespace

CPidl::CPidl() : m_pidl(NULL)
{
}

CPidl::~CPidl()
{
    Free(m_pidl);
}

UINT CPidl::GetSize(LPCITEMIDLIST pidl)
{
    return pidl == NULL ? 0 : ItemBytes(pidl) + kTerminatorSize;
}

LPITEMIDLIST CPidl::Copy(LPCITEMIDLIST pidl)
{
    if (pidl == NULL)
        return NULL;
    UINT n = GetSize(pidl);
    LPITEMIDLIST p = AllocList(n);
    if (p != NULL)
        memcpy(p, pidl, n);
    return p;
}

void CPidl::Free(LPITEMIDLIST pidl)
{
    if (pidl != NULL)
        CoTaskMemFree(pidl);
}

void CPidl::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        DWORD n = GetSize(m_pidl);
        ar << n;
        if (n > 0)
            ar.Write(m_pidl, n);
        return;
    }

    DWORD n = 0;
    ar >> n;
    // A zero count is how a NULL list was stored.
    if (n == 0) {
        Free(m_pidl);
        m_pidl = NULL;
        return;
    }
    // In steps, so a damaged count cannot ask for gigabytes at once.
    std::vector<BYTE> bytes;
    for (DWORD got = 0; got < n;) {
        DWORD step = n - got < kReadStep ? n - got : kReadStep;
        bytes.resize(got + step);
        if (ar.Read(bytes.data() + got, step) != step)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        got += step;
    }

    // Walk the items; the terminator must lie within the bytes read.
    DWORD off = 0;
    for (;;) {
        if (n < kTerminatorSize || off > n - kTerminatorSize)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        USHORT cb;
        // Item lengths may be odd, so the count is copied out instead of read through a possibly
        // misaligned pointer.
        memcpy(&cb, bytes.data() + off, sizeof(cb));
        if (cb == 0)
            break;
        // A count of 1 could not even cover its own field.
        if (cb < sizeof(USHORT) || cb > n - off)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        off += cb;
    }
    LPITEMIDLIST pidl = NULL;
    // A lone terminator loads as NULL. Bytes after the terminator are dropped.
    if (off > 0) {
        pidl = AllocList(off + kTerminatorSize);
        if (pidl == NULL)
            AfxThrowMemoryException();
        memcpy(pidl, bytes.data(), off + kTerminatorSize);
    }
    // The old list goes only after the last possible throw, so a failed load leaves m_pidl
    // untouched.
    Free(m_pidl);
    m_pidl = pidl;
}

LPITEMIDLIST ConcatPidls(LPCITEMIDLIST pidlFirst, LPCITEMIDLIST pidlSecond)
{
    UINT n1 = ItemBytes(pidlFirst);
    UINT n2 = ItemBytes(pidlSecond);
    if (n1 + n2 == 0)
        return NULL;
    LPITEMIDLIST p = AllocList(n1 + n2 + kTerminatorSize);
    if (p == NULL)
        return NULL;
    BYTE* out = reinterpret_cast<BYTE*>(p);
    if (n1 > 0)
        memcpy(out, pidlFirst, n1);
    if (n2 > 0)
        memcpy(out + n1, pidlSecond, n2);
    // Neither copy above brought a terminator, since ItemBytes leaves it out.
    memset(out + n1 + n2, 0, kTerminatorSize);
    return p;
}
