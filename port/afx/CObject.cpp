/*
 * Gives objects type information at run time through CRuntimeClass records. Registered records
 * form a list headed by g_pFirstClass, which FromName searches so that CreateObject can build an
 * object from a class name. IsKindOf climbs from an object's own record through its base classes.
 */
#include "afx.h"

#include <string.h>

// Schema 0xFFFF is what IsSerializable tests for, and the NULL base-class function ends the climb
// in IsDerivedFrom.
CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, NULL, NULL, NULL};

CRuntimeClass* CObject::_GetBaseClass()
{
    return NULL;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

BOOL CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

void CObject::Serialize(CArchive&)
{
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CObject* CRuntimeClass::CreateObject()
{
    if (m_pfnCreateObject == NULL)
        return NULL;
    return (*m_pfnCreateObject)();
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    // Records are compared by address, not by name. A class counts as derived from itself.
    for (const CRuntimeClass* p = this; p != NULL; p = p->m_pfnGetBaseClass ? p->m_pfnGetBaseClass() : NULL) {
        if (p == pBaseClass)
            return TRUE;
    }
    return FALSE;
}

namespace {

// Filled during static initialisation (single-threaded), read afterwards.
CRuntimeClass* g_pFirstClass = NULL;

}  // namespace

void AfxRegisterClass(CRuntimeClass* pNewClass)
{
    // Linking a record twice would make the list run in a circle, and FromName would not end for
    // an unknown name.
    for (CRuntimeClass* p = g_pFirstClass; p != NULL; p = p->m_pNextClass) {
        if (p == pNewClass)
            return;
    }
    pNewClass->m_pNextClass = g_pFirstClass;
    g_pFirstClass = pNewClass;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass)
{
    AfxRegisterClass(pNewClass);
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (lpszClassName == NULL)
        return NULL;
    for (CRuntimeClass* p = g_pFirstClass; p != NULL; p = p->m_pNextClass) {
        if (strcmp(p->m_lpszClassName, lpszClassName) == 0)
            return p;
    }
    return NULL;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    CRuntimeClass* p = FromName(lpszClassName);
    return p == NULL ? NULL : p->CreateObject();
}
