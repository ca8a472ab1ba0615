#pragma once
#include <afx.h>
#include <afxcoll.h>
#include <vector>

// One mailbox: an optional display name and the address.
class CMailAddress
{
public:
    CMailAddress() = default;
    explicit CMailAddress(const CString& address) : m_sEmailAddress(address) {}
    CMailAddress(const CString& name, const CString& address)
        : m_sFriendlyName(name), m_sEmailAddress(address)
    {
    }

    // "Name <address>", or the address alone when there is no name.
    CString GetDisplayText() const;

    CString m_sFriendlyName;
    CString m_sEmailAddress;
};

class CMailAddressArray : public std::vector<CMailAddress>
{
public:
    int GetSize() const { return static_cast<int>(size()); }
    int Add(const CMailAddress& a)
    {
        push_back(a);
        return GetSize() - 1;
    }
    const CMailAddress& GetAt(int i) const { return (*this)[i]; }
};

// Splits a list at "," and ";". Each piece is "address" or "name <address>";
// empty pieces are skipped. A piece whose ">" stands before its "<", or whose
// "<" is never closed, empties the whole list (last error ERROR_INVALID_DATA).
// The caller owns the result.
CMailAddressArray* ParseAddressList(const CString& list);

// An address goes into a command line and a header unquoted, so it may hold
// no control character, blank, "<" or ">".
BOOL IsAcceptableMailAddress(const CString& address);
