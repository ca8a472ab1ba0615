// The third base of the page dialogs: room for state of the resizable
// behaviour that the pages themselves never touch.
#pragma once

class CResizableAux
{
public:
    CResizableAux() : m_nReserved1(0), m_nReserved2(0), m_nReserved3(0) {}
    virtual ~CResizableAux() {}

protected:
    int m_nReserved1;
    int m_nReserved2;
    int m_nReserved3;
};
