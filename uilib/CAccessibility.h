// Whether Windows runs in high-contrast mode; its owner reads the flag directly.
#pragma once
#include <windows.h>

class CAccessibility {
public:
    CAccessibility() : m_bHighContrast(FALSE) {}
    virtual ~CAccessibility() {}

    // Always TRUE; the flag stays FALSE when the system cannot be asked.
    BOOL Initialize();

    BOOL m_bHighContrast;

protected:
    // The system's high-contrast settings; tests answer in its place.
    virtual BOOL QueryHighContrast(HIGHCONTRASTA& hc);
};
