// The record behind every row of a check-box list: the texts of all its
// columns (element 0 is the first column) and one value of the caller's.
#pragma once
#include <afx.h>

class CCheckListRow : public CStringArray
{
public:
    CCheckListRow() : m_dwValue(0) {}

    DWORD_PTR m_dwValue;  // never freed by the list; owners keep pointers here
};
