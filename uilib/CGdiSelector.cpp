/*
 * Swaps a created object into a DC and back out, deselecting it first because a selected GDI
 * object must not be deleted.
 */
#include "CGdiSelector.h"

void CGdiSelector::RestoreFirst(HGDIOBJ& hFirst, CGdiObject& created)
{
    if (hFirst != NULL) {
        m_pDC->SelectObject(hFirst);
        hFirst = NULL;
    }
    created.DeleteObject();
}

HGDIOBJ CGdiSelector::SelectCreated(HGDIOBJ& hFirst, CGdiObject& created)
{
    if (created.m_hObject == NULL)
        return NULL;
    hFirst = m_pDC->SelectObject(created.m_hObject);
    return hFirst;
}
