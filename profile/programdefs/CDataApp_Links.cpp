/*
 * Stores and loads one shortcut entry, its flag first.
 */
#include "CDataApp_Links.h"

#include "DefinitionArchive.h"

IMPLEMENT_SERIAL(CDataApp_Links, CObject, 0)

CDataApp_Links::CDataApp_Links() : m_bURL(FALSE), m_wHotKey(0), m_nShowCmd(0), m_nIconIndex(0)
{
}

void CDataApp_Links::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        StoreFlag(ar, m_bURL);
        // The hot key takes two bytes, the show command and icon index four each, so changing a
        // member's type changes the format.
        ar << m_csTarget << m_csArguments << m_csComment << m_wHotKey << m_csIconLocation << m_nShowCmd
           << m_nIconIndex << m_csWorkingDir << m_csSavePath;
    } else {
        LoadFlag(ar, m_bURL);
        ar >> m_csTarget >> m_csArguments >> m_csComment >> m_wHotKey >> m_csIconLocation >> m_nShowCmd >>
            m_nIconIndex >> m_csWorkingDir >> m_csSavePath;
    }
}
