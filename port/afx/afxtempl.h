// Collection templates: CArray, CList, CMap, the typed-pointer wrappers and the
// element helpers they call (which a caller may specialise for its own types).
// The non-template collections of afxcoll.h are built on these.
//
// Misuse that the class library rejects at run time (an index out of range, a
// negative size, the head of an empty list) throws CNotSupportedException;
// running out of memory throws CMemoryException.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <new>
#include <utility>
#include "afxobj.h"
#include "afxstr.h"
#include "afxexcept.h"
#include "afxarchive.h"

#ifndef AFXAPI
// Calling convention of the element helpers. A definition made before this point wins; a
// specialisation must use the same convention as its template.
#define AFXAPI __stdcall
#endif

// An opaque place in a list or map.
struct AfxPositionTag {};
// In a CList this is the address of a CNode, in a CMap that of a CAssoc. It is cast back before
// use and stays valid until that node is removed, because nodes do not move.
typedef AfxPositionTag* POSITION;
// Marks an iteration that has not begun. It has to differ from NULL, which means that the
// iteration is over.
#define BEFORE_START_POSITION ((POSITION)-1L)

/////////////////////////////////////////////////////////////////////////////
// Element helpers

template<class TYPE>
inline void AFXAPI ConstructElements(TYPE* pElements, INT_PTR nCount)
{
    // Value-initialised, so numbers and pointers start as zero.
    for (; nCount-- > 0; pElements++)
        ::new ((void*)pElements) TYPE();
}

// Ends the elements' lifetimes but leaves their memory to the caller. A count of zero does
// nothing, so a NULL pointer is fine with it.
template<class TYPE>
inline void AFXAPI DestructElements(TYPE* pElements, INT_PTR nCount)
{
    for (; nCount-- > 0; pElements++)
        pElements->~TYPE();
}

// Assigns, so the destination must already hold constructed elements. It runs front to back, which
// suits overlapping ranges only when the destination lies before the source.
template<class TYPE>
inline void AFXAPI CopyElements(TYPE* pDest, const TYPE* pSrc, INT_PTR nCount)
{
    while (nCount-- > 0)
        *pDest++ = *pSrc++;
}

// Uses the element type's own ==, so raw character pointers are compared by address, not by text.
// The second type is deduced from the search value, which lets a CString key be compared with an
// LPCSTR.
template<class TYPE, class ARG_TYPE>
inline BOOL AFXAPI CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2)
{
    return *pElement1 == *pElement2;
}

// Equal texts are equal bytes; the plain byte compare keeps long hash chains cheap.
template<>
inline BOOL AFXAPI CompareElements<CString, LPCSTR>(const CString* pElement1, const LPCSTR* pElement2)
{
    // Stops at the first NUL just as HashKey does. The two must agree, since a map compares keys
    // only within the bucket that the hash selects.
    return strcmp(*pElement1, *pElement2) == 0;
}

// Default: the elements' bytes as they are in memory (little-endian numbers).
template<class TYPE>
void AFXAPI SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    // The archive is handed UINT counts, so larger blocks are split. For example, 0x40000001 bytes
    // go as one full chunk and a second one of a single byte.
    const UINT kMaxChunk = 0x40000000;
    // Suits plain data alone. A type that holds pointers or manages memory needs its own
    // specialisation, or addresses would end up in the archive.
    BYTE* p = reinterpret_cast<BYTE*>(pElements);
    size_t nBytes = static_cast<size_t>(nCount) * sizeof(TYPE);
    while (nBytes > 0) {
        UINT nChunk = nBytes > kMaxChunk ? kMaxChunk : static_cast<UINT>(nBytes);
        // A short read throws rather than leaving the remaining elements silently unfilled; chunks
        // read before it stay in place.
        if (ar.IsStoring())
            ar.Write(p, nChunk);
        else if (ar.Read(p, nChunk) != nChunk)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        p += nChunk;
        nBytes -= nChunk;
    }
}

// A CString keeps its text behind pointers, so the raw bytes of the object would be useless in a
// file. Each string goes through the archive's own operators instead.
template<>
inline void AFXAPI SerializeElements<CString>(CArchive& ar, CString* pElements, INT_PTR nCount)
{
    for (; nCount-- > 0; pElements++) {
        if (ar.IsStoring())
            ar << *pElements;
        else
            ar >> *pElements;
    }
}

// Objects are written tagged with their class; a null pointer as the tag 0.
template<>
inline void AFXAPI SerializeElements<CObject*>(CArchive& ar, CObject** pElements, INT_PTR nCount)
{
    for (; nCount-- > 0; pElements++) {
        // Loading overwrites the stored pointer without deleting an object it pointed to before,
        // so the slots should not own anything at that moment.
        if (ar.IsStoring())
            ar.WriteObject(*pElements);
        else
            *pElements = ar.ReadObject(NULL);
    }
}

// Pointers and integers: the low 32 bits, less the four that allocation
// alignment leaves mostly zero.
template<class ARG_KEY>
inline UINT AFXAPI HashKey(ARG_KEY key)
{
    // For example, 0x1234 gives 0x123 = 291, which is bucket 2 in a table of 17. The integers 0 to
    // 15 all hash to 0 and so share one chain.
    return ((UINT)(UINT_PTR)key) >> 4;
}

// Texts: hash = hash * 33 + c over the (signed) characters.
template<>
inline UINT AFXAPI HashKey<LPCSTR>(LPCSTR key)
{
    // For "ab": 97, then 97 * 33 + 98 = 3299, which is bucket 1 of 17. Overflow wraps around. The
    // signedness matters: byte 0xE9 adds -23, and reading it as 233 would move keys to other
    // buckets and so change the stored order.
    UINT nHash = 0;
    for (; *key != '\0'; key++)
        nHash = (nHash << 5) + nHash + (UINT)(int)(signed char)*key;
    return nHash;
}

// Without this the general template would hash a char pointer by its address, and equal texts in
// different buffers would not meet.
template<>
inline UINT AFXAPI HashKey<LPSTR>(LPSTR key)
{
    return HashKey<LPCSTR>(key);
}

// CMap names HashKey with its ARG_KEY spelled out, so each way of passing a text needs its own
// specialisation. They share one calculation, so a text gets the same hash in whichever form it
// comes.
template<>
inline UINT AFXAPI HashKey<const CString&>(const CString& key)
{
    return HashKey<LPCSTR>(key);
}

template<>
inline UINT AFXAPI HashKey<CString>(CString key)
{
    return HashKey<LPCSTR>(key);
}

namespace afx_detail {

// Returns raw memory without constructing elements; callers use placement new or ConstructElements
// on it.
inline void* AllocElements(INT_PTR nCount, size_t nElementSize)
{
    // Dividing the limit instead of multiplying the count keeps the check itself from overflowing.
    // With 8-byte elements, counts above PTRDIFF_MAX / 8 are refused.
    if (nCount < 0 || static_cast<size_t>(nCount) > PTRDIFF_MAX / nElementSize)
        AfxThrowMemoryException();
    // The nothrow form yields NULL on failure, which is turned into the library's memory exception
    // instead of std::bad_alloc.
    void* p = ::operator new(static_cast<size_t>(nCount) * nElementSize, std::nothrow);
    if (p == NULL)
        AfxThrowMemoryException();
    return p;
}

// Allocates and fills a list or map node. The arguments initialise the struct's fields in
// declaration order, so reordering the fields of CNode or CAssoc means changing the calls as well.
template<class T, class... Args>
T* NewNode(Args&&... args)
{
    void* p = ::operator new(sizeof(T), std::nothrow);
    if (p == NULL)
        AfxThrowMemoryException();
    // If building the node throws, its memory has no owner yet and must be freed here before the
    // exception goes on.
    try {
        return ::new (p) T{std::forward<Args>(args)...};
    } catch (...) {
        ::operator delete(p);
        throw;
    }
}

}  // namespace afx_detail

/////////////////////////////////////////////////////////////////////////////
// CArray

template<class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject
{
public:
    typedef TYPE BASE_TYPE;
    typedef ARG_TYPE BASE_ARG_TYPE;

    CArray() = default;
    // Destroys the elements and frees the block. If the elements are pointers, the objects they
    // point to are left alone.
    ~CArray() override { SetSize(0, -1); }

    INT_PTR GetSize() const { return m_nSize; }
    INT_PTR GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    // Gives -1 for an empty array, so a loop up to and including this bound does not run at all.
    INT_PTR GetUpperBound() const { return m_nSize - 1; }
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);

    void FreeExtra();
    void RemoveAll() { SetSize(0, -1); }

    // The reference points into the block and goes stale once the array is reallocated.
    const TYPE& GetAt(INT_PTR nIndex) const { CheckIndex(nIndex); return m_pData[nIndex]; }
    TYPE& GetAt(INT_PTR nIndex) { CheckIndex(nIndex); return m_pData[nIndex]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { CheckIndex(nIndex); m_pData[nIndex] = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& ElementAt(INT_PTR nIndex) { return GetAt(nIndex); }

    // Direct access without index checks. It is NULL when no block is allocated, and a later
    // change of capacity makes it stale.
    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement);
    // Grows the array by one and returns the new element's index, which equals the old size.
    INT_PTR Add(ARG_TYPE newElement)
    {
        INT_PTR nIndex = m_nSize;
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }
    INT_PTR Append(const CArray& src);
    void Copy(const CArray& src);

    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }

    // Inserts nCount copies of one element; the other overload inserts the contents of another
    // array.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1);
    void InsertAt(INT_PTR nStartIndex, CArray* pNewArray);
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);

    void Serialize(CArchive& ar) override;

protected:
    // The first m_nSize slots hold constructed elements; those from there up to m_nMaxSize are raw
    // memory. Code that changes the size must construct or destroy the difference.
    TYPE* m_pData = NULL;
    INT_PTR m_nSize = 0;
    INT_PTR m_nMaxSize = 0;
    INT_PTR m_nGrowBy = 0;  // 0: grow by an eighth of the size, 4 to 1024

private:
    void CheckIndex(INT_PTR nIndex) const
    {
        // An index equal to the size is refused as well, so an empty array rejects every index.
        if (nIndex < 0 || nIndex >= m_nSize)
            AfxThrowNotSupportedException();
    }
    // Moves the elements into a block of nNewMax and frees the old one.
    void Reallocate(INT_PTR nNewMax);
};

// nNewMax must be at least m_nSize, as both callers ensure. The new block is obtained before the
// old one is touched, so a failed allocation leaves the array as it was.
template<class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Reallocate(INT_PTR nNewMax)
{
    // Stays NULL for a capacity of zero, which happens when FreeExtra is called after RemoveAt has
    // taken out the last element.
    TYPE* pNewData = NULL;
    if (nNewMax > 0) {
        pNewData = static_cast<TYPE*>(afx_detail::AllocElements(nNewMax, sizeof(TYPE)));
        for (INT_PTR i = 0; i < m_nSize; i++)
            ::new ((void*)(pNewData + i)) TYPE(std::move(m_pData[i]));
    }
    // Elements that were moved from are still objects and need their destructors run before the
    // block is freed.
    DestructElements<TYPE>(m_pData, m_nSize);
    ::operator delete(m_pData);
    m_pData = pNewData;
    m_nMaxSize = nNewMax;
}

// The one place where the size grows; Add, SetAtGrow, Append, InsertAt and Serialize come through
// here. New elements are value-initialised, surplus ones destroyed.
template<class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy)
{
    if (nNewSize < 0)
        AfxThrowNotSupportedException();
    // A negative step, the default, keeps the growth setting made earlier.
    if (nGrowBy >= 0)
        m_nGrowBy = nGrowBy;

    // Size zero gives back the block too, while any other reduction keeps the capacity for later
    // growth.
    if (nNewSize == 0) {
        DestructElements<TYPE>(m_pData, m_nSize);
        ::operator delete(m_pData);
        m_pData = NULL;
        m_nSize = m_nMaxSize = 0;
        return;
    }
    if (m_pData == NULL) {
        // The first block is as large as the request or the growth step, whichever is more. With a
        // step of 0 the first Add allocates exactly one slot.
        INT_PTR nAllocSize = nNewSize > m_nGrowBy ? nNewSize : m_nGrowBy;
        m_pData = static_cast<TYPE*>(afx_detail::AllocElements(nAllocSize, sizeof(TYPE)));
        m_nMaxSize = nAllocSize;
    } else if (nNewSize > m_nMaxSize) {
        INT_PTR nGrowArrayBy = m_nGrowBy;
        if (nGrowArrayBy == 0) {
            // For example, 80 elements give a step of 10; 8 elements give 1, raised to 4; 10000
            // give 1250, cut to 1024.
            nGrowArrayBy = m_nSize / 8;
            nGrowArrayBy = nGrowArrayBy < 4 ? 4 : (nGrowArrayBy > 1024 ? 1024 : nGrowArrayBy);
        }
        // Stops at the largest value instead of overflowing.
        INT_PTR nNewMax = m_nMaxSize > PTRDIFF_MAX - nGrowArrayBy ? PTRDIFF_MAX : m_nMaxSize + nGrowArrayBy;
        // A jump larger than the step gets just the size asked for.
        if (nNewMax < nNewSize)
            nNewMax = nNewSize;
        Reallocate(nNewMax);
    }
    // Only the difference between the old and the new size is constructed or destroyed; the
    // elements common to both are left untouched.
    if (nNewSize > m_nSize) {
        ConstructElements<TYPE>(m_pData + m_nSize, nNewSize - m_nSize);
    } else {
        DestructElements<TYPE>(m_pData + nNewSize, m_nSize - nNewSize);
    }
    m_nSize = nNewSize;
}

template<class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::FreeExtra()
{
    // Reallocates to the exact size. Nothing happens when there is no spare room, so pointers into
    // the block then stay valid.
    if (m_nSize != m_nMaxSize)
        Reallocate(m_nSize);
}

template<class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
{
    // The largest index is refused because nIndex + 1 would overflow below.
    if (nIndex < 0 || nIndex == PTRDIFF_MAX)
        AfxThrowNotSupportedException();
    if (nIndex >= m_nSize) {
        // newElement may be one of ours, which growing would move.
        TYPE copy(newElement);
        // Writing past the end also creates the elements in between: with size 3 and index 5,
        // elements 3 and 4 are value-initialised and the size becomes 6.
        SetSize(nIndex + 1, -1);
        m_pData[nIndex] = std::move(copy);
        return;
    }
    m_pData[nIndex] = newElement;
}

template<class TYPE, class ARG_TYPE>
INT_PTR CArray<TYPE, ARG_TYPE>::Append(const CArray& src)
{
    // Becomes the index of the first appended element, which is the return value.
    INT_PTR nOldSize = m_nSize;
    INT_PTR nCount = src.m_nSize;  // read first: src may be this array
    SetSize(m_nSize + nCount, -1);
    // src.m_pData is read anew on each pass. When an array is appended to itself, SetSize may have
    // moved the block, and a pointer saved earlier would be stale.
    for (INT_PTR i = 0; i < nCount; i++)
        m_pData[nOldSize + i] = src.m_pData[i];
    return nOldSize;
}

template<class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src)
{
    if (this == &src)
        return;
    // Brings this array to the source's size first, so that CopyElements finds constructed
    // elements to assign to. An empty source frees the block.
    SetSize(src.m_nSize, -1);
    CopyElements<TYPE>(m_pData, src.m_pData, src.m_nSize);
}

template<class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount)
{
    // A count of zero is allowed and does nothing; negative arguments throw.
    if (nIndex < 0 || nCount <= 0) {
        if (nIndex < 0 || nCount < 0)
            AfxThrowNotSupportedException();
        return;
    }
    // Beyond the end, the gap counts too: size 3, index 5 and count 2 give a new size of 7, with
    // elements 3 and 4 value-initialised. The check that follows keeps this sum from overflowing.
    INT_PTR nEnd = nIndex > m_nSize ? nIndex : m_nSize;
    if (nCount > PTRDIFF_MAX - nEnd)
        AfxThrowMemoryException();
    TYPE copy(newElement);  // newElement may be one of ours
    if (nIndex >= m_nSize) {
        SetSize(nIndex + nCount, -1);
    } else {
        INT_PTR nOldSize = m_nSize;
        SetSize(m_nSize + nCount, -1);
        // Goes from the back because the two ranges can overlap. With size 4, index 1 and count 2,
        // the moves are 3 to 5, 2 to 4 and 1 to 3; going forwards would overwrite element 3 before
        // it was moved.
        for (INT_PTR i = nOldSize - 1; i >= nIndex; i--)
            m_pData[i + nCount] = std::move(m_pData[i]);
    }
    // Plain assignment is right here: SetSize constructed the new slots, and the ones moved from
    // are still valid objects.
    for (INT_PTR i = 0; i < nCount; i++)
        m_pData[nIndex + i] = copy;
}

template<class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nStartIndex, CArray* pNewArray)
{
    if (pNewArray == NULL || nStartIndex < 0)
        AfxThrowNotSupportedException();
    if (pNewArray->GetSize() == 0)
        return;
    // Opening the gap would shift the very elements being read, so an array inserted into itself
    // is copied first.
    if (pNewArray == this) {
        CArray copy;
        copy.Copy(*this);
        InsertAt(nStartIndex, &copy);
        return;
    }
    // Opens the whole gap in one step, filled with element 0, so the tail is moved once. The loop
    // then replaces the copies from the second one on.
    InsertAt(nStartIndex, pNewArray->GetAt(0), pNewArray->GetSize());
    for (INT_PTR i = 1; i < pNewArray->GetSize(); i++)
        m_pData[nStartIndex + i] = pNewArray->m_pData[i];
}

template<class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(INT_PTR nIndex, INT_PTR nCount)
{
    // Written as a subtraction so that nIndex + nCount cannot overflow. An index equal to the size
    // passes only with a count of zero.
    if (nIndex < 0 || nCount < 0 || nIndex > m_nSize || nCount > m_nSize - nIndex)
        AfxThrowNotSupportedException();
    // Closes the gap from the front. With size 5, removing 2 at index 1 moves 3 to 1 and 4 to 2;
    // the last two slots are then destroyed. The capacity stays.
    for (INT_PTR i = nIndex + nCount; i < m_nSize; i++)
        m_pData[i - nCount] = std::move(m_pData[i]);
    DestructElements<TYPE>(m_pData + m_nSize - nCount, nCount);
    m_nSize -= nCount;
}

template<class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        // The count goes first, since loading needs it to know how many elements follow.
        ar.WriteCount(m_nSize);
        SerializeElements<TYPE>(ar, m_pData, m_nSize);
        return;
    }
    // The count may be damaged: grow in steps, each filled from the archive
    // before the next, so memory follows the data actually present.
    const INT_PTR kFirstStep = 1024;
    DWORD_PTR nCount = ar.ReadCount();
    // Refuses a count whose size in bytes could not be represented, before any memory is
    // requested.
    if (nCount > static_cast<DWORD_PTR>(PTRDIFF_MAX / sizeof(TYPE)))
        AfxThrowArchiveException(CArchiveException::badIndex);
    INT_PTR nTotal = static_cast<INT_PTR>(nCount);
    SetSize(0, -1);
    // For 5000 elements the steps are 1024, 1024, 2048 and 904. If the archive ends early the
    // exception leaves the array at the size reached so far, with the unread part of the last step
    // still value-initialised.
    while (m_nSize < nTotal) {
        INT_PTR nDone = m_nSize;
        INT_PTR nStep = nDone < kFirstStep ? kFirstStep : nDone;
        if (nStep > nTotal - nDone)
            nStep = nTotal - nDone;
        SetSize(nDone + nStep, -1);
        SerializeElements<TYPE>(ar, m_pData + nDone, nStep);
    }
}

/////////////////////////////////////////////////////////////////////////////
// CList

template<class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject
{
protected:
    // The field order is the argument order of the NewNode calls in LinkBefore and LinkAfter.
    struct CNode
    {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    typedef TYPE BASE_TYPE;
    typedef ARG_TYPE BASE_ARG_TYPE;

    // Nodes are allocated one by one; the block size is kept for callers only.
    explicit CList(INT_PTR nBlockSize = 10) : m_nBlockSize(nBlockSize) {}
    // Frees the nodes. Objects that pointer elements refer to are left to their owner.
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // Throws on an empty list. The reference stays good until this node is removed, whatever
    // happens to its neighbours.
    TYPE& GetHead() { return Checked(m_pNodeHead)->data; }
    const TYPE& GetHead() const { return Checked(m_pNodeHead)->data; }
    TYPE& GetTail() { return Checked(m_pNodeTail)->data; }
    const TYPE& GetTail() const { return Checked(m_pNodeTail)->data; }

    TYPE RemoveHead();
    TYPE RemoveTail();

    // The position returned belongs to the new node and can be kept for SetAt, RemoveAt or the
    // insert methods.
    POSITION AddHead(ARG_TYPE newElement) { return Pos(LinkBefore(m_pNodeHead, newElement)); }
    POSITION AddTail(ARG_TYPE newElement) { return Pos(LinkAfter(m_pNodeTail, newElement)); }
    void AddHead(CList* pNewList);
    void AddTail(CList* pNewList);

    void RemoveAll();

    POSITION GetHeadPosition() const { return Pos(m_pNodeHead); }
    POSITION GetTailPosition() const { return Pos(m_pNodeTail); }

    // Returns the element at the position and moves the position on, to NULL after the last one.
    // Loop while it is not NULL, as a NULL position throws. Having moved on, the caller may remove
    // the element just returned.
    TYPE& GetNext(POSITION& rPosition)
    {
        CNode* pNode = Node(rPosition);
        rPosition = Pos(pNode->pNext);
        return pNode->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        CNode* pNode = Node(rPosition);
        rPosition = Pos(pNode->pNext);
        return pNode->data;
    }
    // The same walk towards the head; the position becomes NULL after the first element.
    TYPE& GetPrev(POSITION& rPosition)
    {
        CNode* pNode = Node(rPosition);
        rPosition = Pos(pNode->pPrev);
        return pNode->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        CNode* pNode = Node(rPosition);
        rPosition = Pos(pNode->pPrev);
        return pNode->data;
    }

    TYPE& GetAt(POSITION position) { return Node(position)->data; }
    const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { Node(pos)->data = newElement; }
    // Unlinks and frees one node. Positions of other nodes remain valid, but the one passed in
    // must not be used again.
    void RemoveAt(POSITION position);

    // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        return position == NULL ? AddHead(newElement) : Pos(LinkBefore(Node(position), newElement));
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        return position == NULL ? AddTail(newElement) : Pos(LinkAfter(Node(position), newElement));
    }

    // startAfter itself is not examined, so passing the last hit back in finds the next match.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = NULL) const;
    POSITION FindIndex(INT_PTR nIndex) const;

    void Serialize(CArchive& ar) override;

protected:
    CNode* m_pNodeHead = NULL;
    CNode* m_pNodeTail = NULL;
    INT_PTR m_nCount = 0;
    INT_PTR m_nBlockSize;

private:
    static POSITION Pos(CNode* pNode) { return reinterpret_cast<POSITION>(pNode); }
    // NULL is the one bad value detected here. The caller must pass a position that came from this
    // list and whose node still exists.
    static CNode* Node(POSITION pos)
    {
        if (pos == NULL)
            AfxThrowNotSupportedException();
        return reinterpret_cast<CNode*>(pos);
    }
    static CNode* Checked(CNode* pNode)
    {
        if (pNode == NULL)
            AfxThrowNotSupportedException();
        return pNode;
    }
    // Link a new node next to pNode (NULL: the list is empty).
    CNode* LinkBefore(CNode* pNode, ARG_TYPE newElement);
    CNode* LinkAfter(CNode* pNode, ARG_TYPE newElement);
};

template<class TYPE, class ARG_TYPE>
typename CList<TYPE, ARG_TYPE>::CNode* CList<TYPE, ARG_TYPE>::LinkBefore(CNode* pNode, ARG_TYPE newElement)
{
    // The element is copied while the node is being built, before any link is changed, so an
    // exception leaves the list intact.
    CNode* pNew = afx_detail::NewNode<CNode>(pNode, pNode ? pNode->pPrev : NULL, TYPE(newElement));
    if (pNew->pPrev != NULL)
        pNew->pPrev->pNext = pNew;
    else
        m_pNodeHead = pNew;
    // With no neighbour the list was empty, and the new node becomes both head and tail.
    if (pNode != NULL)
        pNode->pPrev = pNew;
    else
        m_pNodeTail = pNew;
    m_nCount++;
    return pNew;
}

template<class TYPE, class ARG_TYPE>
typename CList<TYPE, ARG_TYPE>::CNode* CList<TYPE, ARG_TYPE>::LinkAfter(CNode* pNode, ARG_TYPE newElement)
{
    // Mirror image of LinkBefore. AddTail passes the tail, whose pNext is NULL, so the new node
    // becomes the tail.
    CNode* pNew = afx_detail::NewNode<CNode>(pNode ? pNode->pNext : NULL, pNode, TYPE(newElement));
    if (pNew->pNext != NULL)
        pNew->pNext->pPrev = pNew;
    else
        m_pNodeTail = pNew;
    if (pNode != NULL)
        pNode->pNext = pNew;
    else
        m_pNodeHead = pNew;
    m_nCount++;
    return pNew;
}

template<class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveHead()
{
    CNode* pNode = Checked(m_pNodeHead);
    // The value is moved out first because RemoveAt destroys the node that holds it.
    TYPE value(std::move(pNode->data));
    RemoveAt(Pos(pNode));
    return value;
}

template<class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveTail()
{
    CNode* pNode = Checked(m_pNodeTail);
    TYPE value(std::move(pNode->data));
    RemoveAt(Pos(pNode));
    return value;
}

template<class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddHead(CList* pNewList)
{
    if (pNewList == NULL)
        AfxThrowNotSupportedException();
    // From the tail backwards so the new elements keep their order; counted
    // so that adding a list to itself ends.
    POSITION pos = pNewList->GetTailPosition();
    // Adding {1, 2} in front of {3} puts in 2 and then 1, giving {1, 2, 3}. The elements are
    // copied; the other list keeps its own.
    for (INT_PTR n = pNewList->GetCount(); n > 0; n--)
        AddHead(pNewList->GetPrev(pos));
}

template<class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddTail(CList* pNewList)
{
    if (pNewList == NULL)
        AfxThrowNotSupportedException();
    POSITION pos = pNewList->GetHeadPosition();
    // The count is taken once at the start. For a list added to itself, the walk would otherwise
    // keep meeting the nodes it has just appended.
    for (INT_PTR n = pNewList->GetCount(); n > 0; n--)
        AddTail(pNewList->GetNext(pos));
}

template<class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAll()
{
    CNode* pNode = m_pNodeHead;
    while (pNode != NULL) {
        // Must be read before the node is freed.
        CNode* pNext = pNode->pNext;
        pNode->~CNode();
        ::operator delete(pNode);
        pNode = pNext;
    }
    m_pNodeHead = m_pNodeTail = NULL;
    m_nCount = 0;
}

template<class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAt(POSITION position)
{
    CNode* pOld = Node(position);
    // The neighbours are joined around the node; where there is none, the head or the tail moves
    // instead. Removing the sole node sets both to NULL.
    if (pOld->pPrev != NULL)
        pOld->pPrev->pNext = pOld->pNext;
    else
        m_pNodeHead = pOld->pNext;
    if (pOld->pNext != NULL)
        pOld->pNext->pPrev = pOld->pPrev;
    else
        m_pNodeTail = pOld->pPrev;
    pOld->~CNode();
    ::operator delete(pOld);
    m_nCount--;
}

template<class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::Find(ARG_TYPE searchValue, POSITION startAfter) const
{
    // Without a starting position the search includes the head. It goes node by node, so its cost
    // grows with the length of the list.
    CNode* pNode = startAfter == NULL ? m_pNodeHead : Node(startAfter)->pNext;
    for (; pNode != NULL; pNode = pNode->pNext) {
        if (CompareElements<TYPE>(&pNode->data, &searchValue))
            return Pos(pNode);
    }
    return NULL;
}

template<class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::FindIndex(INT_PTR nIndex) const
{
    // An index out of range gives NULL here rather than an exception, unlike the array's
    // accessors.
    if (nIndex < 0 || nIndex >= m_nCount)
        return NULL;
    CNode* pNode = m_pNodeHead;
    while (nIndex-- > 0)
        pNode = pNode->pNext;
    return Pos(pNode);
}

template<class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        // Writes the count and then the elements from head to tail, so loading by appending
        // restores the same order.
        ar.WriteCount(m_nCount);
        for (CNode* pNode = m_pNodeHead; pNode != NULL; pNode = pNode->pNext)
            SerializeElements<TYPE>(ar, &pNode->data, 1);
        return;
    }
    // Loading appends at the tail, one element as it arrives.
    for (DWORD_PTR nNewCount = ar.ReadCount(); nNewCount > 0; nNewCount--) {
        // The element is read completely before it is linked, so a read error leaves only whole
        // elements. Elements already in the list stay, whereas CArray empties itself before
        // loading.
        TYPE newData = TYPE();
        SerializeElements<TYPE>(ar, &newData, 1);
        LinkAfter(m_pNodeTail, newData);
    }
}

/////////////////////////////////////////////////////////////////////////////
// CMap
//
// Chained hash table whose iteration order is part of stored files: buckets
// in order, each chain from its head; a new key goes to the head of its
// chain; the table is made at the first insertion and never resized.

template<class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject
{
protected:
    // nBucket remembers the chain a node is in, so that iteration can go on to the next bucket
    // without hashing the key again. The field order is the argument order of NewNode in
    // operator[].
    struct CAssoc
    {
        CAssoc* pNext;
        UINT nBucket;
        KEY key;
        VALUE value;
    };

public:
    typedef KEY BASE_KEY;
    typedef ARG_KEY BASE_ARG_KEY;
    typedef VALUE BASE_VALUE;
    typedef ARG_VALUE BASE_ARG_VALUE;

    static const UINT kDefaultHashTableSize = 17;

    // Associations are allocated one by one; the block size is kept for callers only.
    explicit CMap(INT_PTR nBlockSize = 10) : m_nBlockSize(nBlockSize) {}
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const;
    // Adds the key with a value-initialised value when it is missing; use Lookup to ask without
    // changing the map.
    VALUE& operator[](ARG_KEY key);
    // Goes through operator[], so an existing key keeps its node and place in the chain and gets
    // just the new value.
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key);
    void RemoveAll();

    // An empty map gives NULL, so a loop over positions does not start. Otherwise the marker
    // leaves the search for the first entry to GetNextAssoc.
    POSITION GetStartPosition() const { return m_nCount == 0 ? NULL : BEFORE_START_POSITION; }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const;

    UINT GetHashTableSize() const { return m_nHashTableSize; }
    // Only while the map is empty; bAllocNow FALSE makes the table at the
    // first insertion.
    void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE);

    void Serialize(CArchive& ar) override;

protected:
    CAssoc** m_pHashTable = NULL;
    // Valid even while there is no table, as GetAssocAt needs it to work out the bucket.
    UINT m_nHashTableSize = kDefaultHashTableSize;
    INT_PTR m_nCount = 0;
    INT_PTR m_nBlockSize;

    CAssoc* GetAssocAt(ARG_KEY key, UINT& nBucket) const;
};

template<class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc*
CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetAssocAt(ARG_KEY key, UINT& nBucket) const
{
    // Set before the table is checked, because operator[] uses the bucket to insert a key that was
    // not found. The size cannot be zero, since InitHashTable refuses that.
    nBucket = HashKey<ARG_KEY>(key) % m_nHashTableSize;
    if (m_pHashTable == NULL)
        return NULL;
    for (CAssoc* pAssoc = m_pHashTable[nBucket]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
        if (CompareElements<KEY>(&pAssoc->key, &key))
            return pAssoc;
    }
    return NULL;
}

template<class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Lookup(ARG_KEY key, VALUE& rValue) const
{
    UINT nBucket;
    CAssoc* pAssoc = GetAssocAt(key, nBucket);
    if (pAssoc == NULL)
        return FALSE;
    // Reached only when the key was found, so a failed lookup leaves the caller's variable as it
    // was.
    rValue = pAssoc->value;
    return TRUE;
}

template<class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
VALUE& CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::operator[](ARG_KEY key)
{
    UINT nBucket;
    CAssoc* pAssoc = GetAssocAt(key, nBucket);
    if (pAssoc != NULL)
        return pAssoc->value;
    // The table gets the size that nBucket was computed with; another size would make the bucket
    // wrong.
    if (m_pHashTable == NULL)
        InitHashTable(m_nHashTableSize);
    // The new node points to the old head of the chain and is made the head once it is complete.
    // If building it throws, the chain and the count are unchanged.
    pAssoc = afx_detail::NewNode<CAssoc>(m_pHashTable[nBucket], nBucket, KEY(key), VALUE());
    m_pHashTable[nBucket] = pAssoc;
    m_nCount++;
    // The reference stays valid while the key is in the map, since later insertions do not move
    // nodes.
    return pAssoc->value;
}

template<class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveKey(ARG_KEY key)
{
    if (m_pHashTable == NULL)
        return FALSE;
    // Points to the link that leads to the current node, first the table slot and then each node's
    // pNext. Removal thus works the same way at the head and further down the chain.
    CAssoc** ppAssocPrev = &m_pHashTable[HashKey<ARG_KEY>(key) % m_nHashTableSize];
    for (CAssoc* pAssoc = *ppAssocPrev; pAssoc != NULL; pAssoc = pAssoc->pNext) {
        if (CompareElements<KEY>(&pAssoc->key, &key)) {
            *ppAssocPrev = pAssoc->pNext;
            pAssoc->~CAssoc();
            ::operator delete(pAssoc);
            m_nCount--;
            return TRUE;
        }
        ppAssocPrev = &pAssoc->pNext;
    }
    return FALSE;
}

template<class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveAll()
{
    // Frees the table as well as the nodes but keeps its size, so the next insertion makes a table
    // of the same size.
    if (m_pHashTable != NULL) {
        for (UINT nBucket = 0; nBucket < m_nHashTableSize; nBucket++) {
            CAssoc* pAssoc = m_pHashTable[nBucket];
            while (pAssoc != NULL) {
                CAssoc* pNext = pAssoc->pNext;
                pAssoc->~CAssoc();
                ::operator delete(pAssoc);
                pAssoc = pNext;
            }
        }
        delete[] m_pHashTable;
        m_pHashTable = NULL;
    }
    m_nCount = 0;
}

template<class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::InitHashTable(UINT nHashSize, BOOL bAllocNow)
{
    // Entries are chained by hash modulo the table size, so the size cannot change while there are
    // any.
    if (m_nCount != 0 || nHashSize == 0)
        AfxThrowNotSupportedException();
    delete[] m_pHashTable;
    m_pHashTable = NULL;
    if (bAllocNow) {
        // The trailing parentheses set the slots to NULL, which the chain walks rely on to stop.
        m_pHashTable = new (std::nothrow) CAssoc*[nHashSize]();
        if (m_pHashTable == NULL)
            AfxThrowMemoryException();
    }
    // Recorded after the allocation, so a failure leaves the earlier size in force with no table.
    m_nHashTableSize = nHashSize;
}

template<class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
{
    if (rNextPosition == NULL || m_pHashTable == NULL)
        AfxThrowNotSupportedException();
    // For the start marker this is no real address; it is replaced below before being used.
    CAssoc* pAssocRet = reinterpret_cast<CAssoc*>(rNextPosition);
    if (rNextPosition == BEFORE_START_POSITION) {
        pAssocRet = NULL;
        // Finds the head of the first bucket in use. If there is none, the map is empty and the
        // marker has no entry to lead to.
        for (UINT nBucket = 0; nBucket < m_nHashTableSize && pAssocRet == NULL; nBucket++)
            pAssocRet = m_pHashTable[nBucket];
        if (pAssocRet == NULL)
            AfxThrowNotSupportedException();
    }
    // The following entry is found now, so the caller may remove the returned key and go on. The
    // rest of the chain comes first, then the later buckets; with nothing left, the position
    // becomes NULL.
    CAssoc* pAssocNext = pAssocRet->pNext;
    for (UINT nBucket = pAssocRet->nBucket + 1; pAssocNext == NULL && nBucket < m_nHashTableSize; nBucket++)
        pAssocNext = m_pHashTable[nBucket];
    rNextPosition = reinterpret_cast<POSITION>(pAssocNext);
    rKey = pAssocRet->key;
    rValue = pAssocRet->value;
}

template<class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(m_nCount);
        // Without a table there are no entries, and the zero count just written is the whole
        // record.
        if (m_pHashTable == NULL)
            return;
        // Bucket order and then chain order, the same sequence that GetNextAssoc gives.
        for (UINT nBucket = 0; nBucket < m_nHashTableSize; nBucket++) {
            for (CAssoc* pAssoc = m_pHashTable[nBucket]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
                SerializeElements<KEY>(ar, &pAssoc->key, 1);
                SerializeElements<VALUE>(ar, &pAssoc->value, 1);
            }
        }
        return;
    }
    for (DWORD_PTR nNewCount = ar.ReadCount(); nNewCount > 0; nNewCount--) {
        // Loading adds to what the map holds, and a key already present gets the stored value.
        // Each new key goes to the head of its chain, so a chain stored as A, B comes back as B, A
        // when the table sizes are equal.
        KEY newKey = KEY();
        VALUE newValue = VALUE();
        SerializeElements<KEY>(ar, &newKey, 1);
        SerializeElements<VALUE>(ar, &newValue, 1);
        SetAt(newKey, newValue);
    }
}

/////////////////////////////////////////////////////////////////////////////
// Typed-pointer wrappers over CObArray/CPtrArray, CObList/CPtrList and the
// pointer-valued maps: the same collections, with casts at the edge.

template<class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS
{
public:
    // The casts in this class are not checked at run time: the array must hold only pointers that
    // really are of type TYPE.
    TYPE GetAt(INT_PTR nIndex) const { return (TYPE)BASE_CLASS::GetAt(nIndex); }
    // Reinterprets the stored slot itself, so assigning through the reference changes the array.
    // This needs TYPE to be a pointer represented like the base's element.
    TYPE& ElementAt(INT_PTR nIndex) { return (TYPE&)BASE_CLASS::ElementAt(nIndex); }
    void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
    TYPE* GetData() { return (TYPE*)BASE_CLASS::GetData(); }
    const TYPE* GetData() const { return (const TYPE*)BASE_CLASS::GetData(); }

    void SetAtGrow(INT_PTR nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
    INT_PTR Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
    INT_PTR Append(const CTypedPtrArray& src) { return BASE_CLASS::Append(src); }
    void Copy(const CTypedPtrArray& src) { BASE_CLASS::Copy(src); }

    void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1)
    {
        BASE_CLASS::InsertAt(nIndex, newElement, nCount);
    }
    void InsertAt(INT_PTR nStartIndex, CTypedPtrArray* pNewArray) { BASE_CLASS::InsertAt(nStartIndex, pNewArray); }

    // The const form returns a copy of the pointer, the other a reference that can be assigned to.
    TYPE operator[](INT_PTR nIndex) const { return (TYPE)BASE_CLASS::operator[](nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return (TYPE&)BASE_CLASS::operator[](nIndex); }
};

template<class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS
{
public:
    explicit CTypedPtrList(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

    // Refers to the pointer held in the node, so assigning to it replaces the element; the const
    // form returns the pointer by value.
    TYPE& GetHead() { return (TYPE&)BASE_CLASS::GetHead(); }
    TYPE GetHead() const { return (TYPE)BASE_CLASS::GetHead(); }
    TYPE& GetTail() { return (TYPE&)BASE_CLASS::GetTail(); }
    TYPE GetTail() const { return (TYPE)BASE_CLASS::GetTail(); }
    TYPE RemoveHead() { return (TYPE)BASE_CLASS::RemoveHead(); }
    TYPE RemoveTail() { return (TYPE)BASE_CLASS::RemoveTail(); }

    POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
    POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
    // Taking the same wrapper type keeps lists of other pointer types out at compile time. The
    // pointers are copied, so both lists then refer to the same objects.
    void AddHead(CTypedPtrList* pNewList) { BASE_CLASS::AddHead(pNewList); }
    void AddTail(CTypedPtrList* pNewList) { BASE_CLASS::AddTail(pNewList); }

    // The position moves exactly as in the base class; just the element's type differs.
    TYPE& GetNext(POSITION& rPosition) { return (TYPE&)BASE_CLASS::GetNext(rPosition); }
    TYPE GetNext(POSITION& rPosition) const { return (TYPE)BASE_CLASS::GetNext(rPosition); }
    TYPE& GetPrev(POSITION& rPosition) { return (TYPE&)BASE_CLASS::GetPrev(rPosition); }
    TYPE GetPrev(POSITION& rPosition) const { return (TYPE)BASE_CLASS::GetPrev(rPosition); }
    TYPE& GetAt(POSITION position) { return (TYPE&)BASE_CLASS::GetAt(position); }
    TYPE GetAt(POSITION position) const { return (TYPE)BASE_CLASS::GetAt(position); }
    void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }

    POSITION InsertBefore(POSITION position, TYPE newElement) { return BASE_CLASS::InsertBefore(position, newElement); }
    POSITION InsertAfter(POSITION position, TYPE newElement) { return BASE_CLASS::InsertAfter(position, newElement); }
};

template<class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS
{
public:
    explicit CTypedPtrMap(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

    // The caller's variable is passed on as the base's value type and receives the pointer
    // directly, so VALUE must be a pointer of matching representation.
    BOOL Lookup(typename BASE_CLASS::BASE_ARG_KEY key, VALUE& rValue) const
    {
        return BASE_CLASS::Lookup(key, (typename BASE_CLASS::BASE_VALUE&)rValue);
    }
    // As in the base map, a missing key is added, here with a null pointer as its value.
    VALUE& operator[](typename BASE_CLASS::BASE_ARG_KEY key) { return (VALUE&)BASE_CLASS::operator[](key); }
    void SetAt(KEY key, VALUE newValue) { BASE_CLASS::SetAt(key, newValue); }
    BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey(key); }
    void GetNextAssoc(POSITION& rPosition, KEY& rKey, VALUE& rValue) const
    {
        // Both results are written through reinterpreted references, so KEY as well as VALUE must
        // match the layout of the base's types.
        BASE_CLASS::GetNextAssoc(rPosition, (typename BASE_CLASS::BASE_KEY&)rKey,
                                 (typename BASE_CLASS::BASE_VALUE&)rValue);
    }
};
