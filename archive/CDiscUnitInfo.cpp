/*
 * Makes recorder unit records copyable, which MFC's CObject does not allow by default. The copy
 * constructor and the assignment list the fields by hand, so a new field must be added to both.
 */
#include "CDiscUnitInfo.h"

IMPLEMENT_SERIAL(CDiscUnitInfo, CObject, 0)

CDiscUnitInfo::CDiscUnitInfo() : m_dwUnitAddress(0), m_dwUnitType(0)
{
}

CDiscUnitInfo::CDiscUnitInfo(const CDiscUnitInfo& other)
    : CObject(),
      m_csDriveLetter(other.m_csDriveLetter),
      m_csRoot(other.m_csRoot),
      m_csDisplayText(other.m_csDisplayText),
      m_dwUnitAddress(other.m_dwUnitAddress),
      m_dwUnitType(other.m_dwUnitType)
{
}

CDiscUnitInfo::~CDiscUnitInfo()
{
}

CDiscUnitInfo& CDiscUnitInfo::operator=(const CDiscUnitInfo& other)
{
    m_csDriveLetter = other.m_csDriveLetter;
    m_csRoot = other.m_csRoot;
    m_csDisplayText = other.m_csDisplayText;
    m_dwUnitAddress = other.m_dwUnitAddress;
    m_dwUnitType = other.m_dwUnitType;
    return *this;
}
