/*
 * Owns an image list handle and registers it in the permanent handle map, from Attach() until
 * Detach() or destruction. The Create() overloads obtain a new handle and pass it to Attach().
 */
#include "afxcmn.h"

#include "afxgdimaps.h"

IMPLEMENT_DYNAMIC(CImageList, CObject)

CImageList::~CImageList()
{
    DeleteImageList();
}

CImageList* PASCAL CImageList::FromHandle(HIMAGELIST hImageList)
{
    return AfxWrapperFromHandle<CImageList, HIMAGELIST>(AfxHandleKind::imageList, hImageList, RUNTIME_CLASS(CImageList),
                                                        [](CImageList* p, HIMAGELIST h) { p->m_hImageList = h; });
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    // A failed creation arrives here as NULL and leaves the current list in place.
    if (hImageList == NULL)
        return FALSE;
    DeleteImageList();
    m_hImageList = hImageList;
    AfxSetPermanentHandle(AfxHandleKind::imageList, hImageList, this);
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    if (h != NULL)
        AfxRemovePermanentHandle(AfxHandleKind::imageList, h, this);
    m_hImageList = NULL;
    return h;
}

BOOL CImageList::DeleteImageList()
{
    if (m_hImageList == NULL)
        return FALSE;
    // Unregistered before it is destroyed, so the map does not keep a dead handle.
    return ImageList_Destroy(Detach());
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    // Packs the numeric ID into a string pointer for the overload below.
    return Create(MAKEINTRESOURCEA(nBitmapID), cx, nGrow, crMask);
}

BOOL CImageList::Create(LPCSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask)
{
    HINSTANCE hInst = AfxFindResourceHandle(lpszBitmapID, (LPCSTR)RT_BITMAP);
    return Attach(ImageList_LoadImageA(hInst, lpszBitmapID, cx, nGrow, crMask, IMAGE_BITMAP, LR_CREATEDIBSECTION));
}

BOOL CImageList::Create(CImageList* pImageList)
{
    if (pImageList == NULL || pImageList->m_hImageList == NULL)
        return FALSE;
    // The copy is made before Attach() destroys the old list, so passing this same object works.
    return Attach(ImageList_Duplicate(pImageList->m_hImageList));
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    // pDC is dereferenced without a test and must not be NULL.
    return ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
}
