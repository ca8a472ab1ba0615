/*
 * Stores and loads one ini entry, with the value ahead of its name.
 */
#include "CDataApp_IniFiles.h"

IMPLEMENT_SERIAL(CDataApp_IniFiles, CObject, 0)

void CDataApp_IniFiles::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_csIniFile << m_csSection << m_csValue << m_csValueName;
    else
        ar >> m_csIniFile >> m_csSection >> m_csValue >> m_csValueName;
}
