// A shell item-id list owned by the object (shell task allocator), stored as a
// DWORD byte count and the whole list with its terminator.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <afx.h>

class CPidl : public CObject
{
    DECLARE_SERIAL(CPidl)
public:
    CPidl();
    ~CPidl() override;

    void Serialize(CArchive& ar) override;

    // The size of a list: its item counts plus 2 for the terminator; 0 for NULL.
    static UINT GetSize(LPCITEMIDLIST pidl);
    // A copy from the shell allocator; NULL for NULL or a failed allocation.
    static LPITEMIDLIST Copy(LPCITEMIDLIST pidl);
    static void Free(LPITEMIDLIST pidl);

    LPITEMIDLIST m_pidl;  // owned; callers may set it directly
};

// The items of first, then those of second, with one terminator; NULL counts
// as empty. NULL when both are empty or the allocation fails. The caller owns
// the result (shell allocator).
LPITEMIDLIST ConcatPidls(LPCITEMIDLIST pidlFirst, LPCITEMIDLIST pidlSecond);
