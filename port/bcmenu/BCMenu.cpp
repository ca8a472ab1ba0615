/*
 * Both overloads end in the by-name one, which destroys any menu already held before CMenu loads
 * another.
 */
#include "BCMenu.h"

UINT BCMenu::s_nDrawMode = BCMenu::DrawModeOriginal;
UINT BCMenu::s_nSelectDisableMode = 0;

BOOL BCMenu::LoadMenu(UINT nIDResource)
{
    return LoadMenu(MAKEINTRESOURCEA(nIDResource));
}

BOOL BCMenu::LoadMenu(LPCSTR lpszResourceName)
{
    if (m_hMenu != NULL)
        DestroyMenu();
    return CMenu::LoadMenu(lpszResourceName);
}
