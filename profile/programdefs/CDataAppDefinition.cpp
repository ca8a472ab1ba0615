/*
 * Reads and writes one program definition through an MFC archive: the plain fields first, then
 * five arrays of element objects. The serialization members are written out by hand, so the stored
 * class name can differ from the C++ name and loading can go through a replaceable create
 * function. A program that wants its own larger object has to call SetCreateFunction before it
 * loads, since objects already made are not changed.
 */
#include "CDataAppDefinition.h"

#include "CDataApp_Files.h"
#include "CDataApp_Folders.h"
#include "CDataApp_IniFiles.h"
#include "CDataApp_Links.h"
#include "CDataApp_Registry.h"
#include "DefinitionArchive.h"

namespace {

CDataAppDefinition::PFN_CREATE g_pfnCreate = NULL;

CDataAppDefinition* CreatePlain()
{
    return new CDataAppDefinition;
}

}  // namespace

// The stored class name is the program object's, whichever object the reading
// program makes for it.
CObject* CDataAppDefinition::CreateObject()
{
    return Create();
}
CRuntimeClass* CDataAppDefinition::_GetBaseClass()
{
    return RUNTIME_CLASS(CObject);
}
// The string is the name archives carry, so changing it would make existing ones unreadable. The 0
// is the schema number MFC compares on loading.
CRuntimeClass CDataAppDefinition::classCDataAppDefinition = {
    "CDataApplicationObject", sizeof(CDataAppDefinition), 0, CDataAppDefinition::CreateObject,
    &CDataAppDefinition::_GetBaseClass, NULL};
CRuntimeClass* CDataAppDefinition::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CDataAppDefinition);
}
// Registers the class at start-up, so ReadObject can find it by its stored name.
static AFX_CLASSINIT _init_CDataAppDefinition(RUNTIME_CLASS(CDataAppDefinition));
CArchive& operator>>(CArchive& ar, CDataAppDefinition*& pOb)
{
    // ReadObject throws when the stored object is of an unrelated class, so the cast holds.
    pOb = static_cast<CDataAppDefinition*>(ar.ReadObject(RUNTIME_CLASS(CDataAppDefinition)));
    return ar;
}

CDataAppDefinition::CDataAppDefinition()
    : m_bPathMustExist(FALSE), m_bUninstall(TRUE), m_nDetectionType(0), m_bIncludeSub(TRUE), m_bEnable(TRUE)
{
}

CDataAppDefinition::PFN_CREATE CDataAppDefinition::SetCreateFunction(PFN_CREATE pfnCreate)
{
    PFN_CREATE pfnPrevious = g_pfnCreate;
    g_pfnCreate = pfnCreate;
    return pfnPrevious;
}

CDataAppDefinition* CDataAppDefinition::Create()
{
    return g_pfnCreate ? g_pfnCreate() : CreatePlain();
}

void CDataAppDefinition::Serialize(CArchive& ar)
{
    // Both branches must list the same fields in the same order: the archive holds no field names,
    // and a field added to one alone would shift all that follow.
    if (ar.IsStoring()) {
        ar << m_csName << m_csZadaPageText << m_csZadaPageURL << m_csMaxVersion << m_csMinVersion;
        ar << m_csRestoreNote << m_csRestorePath << m_csCategory << m_csSubCategory << m_csNote;
        StoreFlag(ar, m_bPathMustExist);
        StoreFlag(ar, m_bUninstall);
        ar << m_csAuthorName << m_csAuthorCompany << m_csAuthorDate << m_csAuthorZadaPage << m_csAuthorEmail;
        ar << m_csFileName << m_nDetectionType << m_csKeyName;
        StoreFlag(ar, m_bIncludeSub);
        StoreFlag(ar, m_bEnable);
        ar << m_csValueName;
        ar << m_csProgramFolder << m_csProgramFile;
    } else {
        ar >> m_csName >> m_csZadaPageText >> m_csZadaPageURL >> m_csMaxVersion >> m_csMinVersion;
        ar >> m_csRestoreNote >> m_csRestorePath >> m_csCategory >> m_csSubCategory >> m_csNote;
        LoadFlag(ar, m_bPathMustExist);
        LoadFlag(ar, m_bUninstall);
        ar >> m_csAuthorName >> m_csAuthorCompany >> m_csAuthorDate >> m_csAuthorZadaPage >> m_csAuthorEmail;
        ar >> m_csFileName >> m_nDetectionType >> m_csKeyName;
        LoadFlag(ar, m_bIncludeSub);
        LoadFlag(ar, m_bEnable);
        ar >> m_csValueName;
        ar >> m_csProgramFolder >> m_csProgramFile;
    }
    // SerializeElementArray serves both directions, so these calls stand outside the branches.
    // Their order is part of the format, with ini files ahead of links and folders.
    SerializeElementArray(ar, m_arrRegistryKeys, RUNTIME_CLASS(CDataApp_Registry));
    SerializeElementArray(ar, m_arrFiles, RUNTIME_CLASS(CDataApp_Files));
    SerializeElementArray(ar, m_arrIniFiles, RUNTIME_CLASS(CDataApp_IniFiles));
    SerializeElementArray(ar, m_arrLinks, RUNTIME_CLASS(CDataApp_Links));
    SerializeElementArray(ar, m_arrFolders, RUNTIME_CLASS(CDataApp_Folders));
}
