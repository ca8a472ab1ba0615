// The menu kit of the main window. Menus are drawn by the system here; the
// kit's two process-wide draw-mode settings are kept so that callers set and
// read them as they would with the owner-drawn kit (0 the original look,
// 1 the flat look).
#pragma once
#include <afxwin.h>
#include <afxmenu.h>

class BCMenu : public CMenu
{
public:
    enum { DrawModeOriginal = 0, DrawModeXP = 1 };

    BCMenu() {}
    ~BCMenu() override {}

    // Replaces a menu this object held (and destroys it).
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(LPCSTR lpszResourceName);

    static void SetMenuDrawMode(UINT mode) { s_nDrawMode = mode; }
    static UINT GetMenuDrawMode() { return s_nDrawMode; }
    // How disabled items look under the mouse: 1 drawn like the others.
    static void SetSelectDisableMode(UINT mode) { s_nSelectDisableMode = mode; }
    static UINT GetSelectDisableMode() { return s_nSelectDisableMode; }

private:
    static UINT s_nDrawMode;
    static UINT s_nSelectDisableMode;
};
