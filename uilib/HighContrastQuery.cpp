/*
 * Answers through the installed query, or reads the system setting afresh on each call while
 * g_pfnQuery is NULL.
 */
#include "HighContrastQuery.h"

#include "CAccessibility.h"

namespace {

PFNHIGHCONTRASTQUERY g_pfnQuery = NULL;

}  // namespace

BOOL IsHighContrastScheme()
{
    if (g_pfnQuery != NULL)
        return g_pfnQuery();
    CAccessibility accessibility;
    accessibility.Initialize();
    return accessibility.m_bHighContrast;
}

PFNHIGHCONTRASTQUERY SetHighContrastQuery(PFNHIGHCONTRASTQUERY pfn)
{
    PFNHIGHCONTRASTQUERY old = g_pfnQuery;
    g_pfnQuery = pfn;
    return old;
}
