// Scoped selectors: each puts a pen, brush or font it creates into a DC and
// puts the DC's first object back, deleting its own, when it is restored or
// goes out of scope. They live on the stack of one drawing routine.
#pragma once
#include <afxwin.h>

class CGdiSelector
{
public:
    explicit CGdiSelector(CDC* pDC) : m_pDC(pDC) {}
    virtual ~CGdiSelector() {}
    CGdiSelector(const CGdiSelector&) = delete;
    CGdiSelector& operator=(const CGdiSelector&) = delete;

protected:
    // Puts hFirst back into the DC (when there is one), forgets it and
    // deletes the created object.
    void RestoreFirst(HGDIOBJ& hFirst, CGdiObject& created);
    // Selects the newly created object, keeping the first object the DC had.
    // Returns the object it replaced, NULL when nothing could be created.
    HGDIOBJ SelectCreated(HGDIOBJ& hFirst, CGdiObject& created);

    CDC* m_pDC;
};
