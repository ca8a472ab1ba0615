#include "CProgressNotifier.h"

#include <afxwin.h>

#include "EngineMessages.h"

CProgressNotifier::CProgressNotifier() : m_pWnd(NULL)
{
}

CProgressNotifier::~CProgressNotifier()
{
}

LRESULT CProgressNotifier::SendNotify(int code, LPARAM value)
{
    if (m_pWnd == NULL || m_pWnd->GetSafeHwnd() == NULL)
        return 0;
    return ::SendMessageA(m_pWnd->GetSafeHwnd(), WM_ENGINE_NOTIFY, static_cast<WPARAM>(code), value);
}
