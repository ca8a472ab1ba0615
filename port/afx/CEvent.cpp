/*
 * Creates a Win32 event and keeps its handle.
 */
#include "afxmt.h"

IMPLEMENT_DYNAMIC(CEvent, CSyncObject)

// bInitiallyOwn: created signalled.
CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCSTR lpszName, LPSECURITY_ATTRIBUTES lpsaAttribute)
    : CSyncObject(lpszName)
{
    // CreateEvent takes manual-reset before the initial state, the reverse of this constructor's
    // order.
    m_hObject = ::CreateEventA(lpsaAttribute, bManualReset, bInitiallyOwn, lpszName);
}
