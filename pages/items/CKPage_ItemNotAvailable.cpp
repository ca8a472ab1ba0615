#include "CKPage_ItemNotAvailable.h"

#include "resource.h"

CKPage_ItemNotAvailable::CKPage_ItemNotAvailable()
    : CKPageItem(IDD_ITEM_NOT_AVAILABLE, IDS_ITEM_NOT_AVAILABLE, "CKPage_ItemNotAvailable", KItemSelection::None,
                 0, -1),
      m_nItemName(0),
      m_hIcon(NULL)
{
}

CKPage_ItemNotAvailable::~CKPage_ItemNotAvailable()
{
    if (m_hIcon != NULL)
        ::DestroyIcon(m_hIcon);
}

void CKPage_ItemNotAvailable::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ITEM_TEXT, m_text);
    DDX_Control(pDX, -1, m_icon);  // the template's icon static, the first without an id
}

BOOL CKPage_ItemNotAvailable::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    // Both stay centred at their distance from the top.
    AddAnchor(m_text.m_hWnd, ANCHOR_TOP_CENTER, ANCHOR_NONE);
    AddAnchor(m_icon.m_hWnd, ANCHOR_TOP_CENTER, ANCHOR_NONE);
    return TRUE;
}

void CKPage_ItemNotAvailable::SetItemName(UINT nStringID)
{
    m_nItemName = nStringID;
    CString name, text;
    name.LoadString(nStringID);
    AfxFormatString1(text, IDS_ITEM_CANNOT_LOCATE, name);
    if (m_text.m_hWnd != NULL)
        m_text.SetWindowText(text);
}

void CKPage_ItemNotAvailable::SetItemIcon(UINT nIconID)
{
    // Loaded as a fresh icon (not a shared one) so that the one it replaces
    // can be destroyed: relabelling must not leave icons behind.
    HICON hIcon = (HICON)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIconID), IMAGE_ICON, 0, 0,
                                      LR_DEFAULTSIZE);
    if (hIcon == NULL)
        return;
    if (m_icon.m_hWnd != NULL)
        m_icon.SetIcon(hIcon);
    if (m_hIcon != NULL)
        ::DestroyIcon(m_hIcon);
    m_hIcon = hIcon;
}
