// The row record of the item list box (CItemListBox) and the message that
// inserts one, for code that fills such a list by its window handle only.
#pragma once
#include <windows.h>

// Which fields of a row record are valid.
const UINT ILBIF_TEXT = 0x01;
const UINT ILBIF_SUBTEXT = 0x02;
const UINT ILBIF_IMAGE = 0x04;
const UINT ILBIF_SELIMAGE = 0x08;
const UINT ILBIF_STYLE = 0x10;
const UINT ILBIF_FORMAT = 0x20;
const UINT ILBIF_PARAM = 0x40;

// Drawing styles of a row.
const UINT ILBS_IMGRIGHT = 0x01;  // image at the right edge
const UINT ILBS_IMGTOP = 0x02;    // image above the text
const UINT ILBS_SELROUND = 0x10;  // selection drawn as a rounded frame

struct ITEMLISTBOX_ITEM
{
    int nIndex;  // insert position (-1 appends); in GetItem the row to read
    UINT nMask;
    UINT nStyle;
    UINT nFormat;  // DrawText format of both lines; DT_NOPREFIX without ILBIF_FORMAT
    LPSTR pszText;
    int cchTextMax;  // in GetItem: the capacity of pszText
    LPSTR pszSubText;
    int cchSubTextMax;
    int nImage;
    int nSelImage;
    DWORD dwParam;
};

// lParam a const ITEMLISTBOX_ITEM*; the result is that of InsertItem.
const UINT ILBM_INSERTITEM = WM_USER + 0x160;
