// Byte builders for stored job files, written from the documented layouts,
// and the language module that holds the job's texts.
#pragma once
#include <afx.h>

#include <string>

namespace jobtest {

// Little-endian values and the class library's texts, counts and class tags.
class Bytes
{
public:
    Bytes& u16(WORD v)
    {
        m_s += static_cast<char>(v & 0xFF);
        m_s += static_cast<char>(v >> 8);
        return *this;
    }
    Bytes& u32(DWORD v)
    {
        u16(static_cast<WORD>(v & 0xFFFF));
        return u16(static_cast<WORD>(v >> 16));
    }
    // Length: one byte below 255; else 0xFF and a u16 below 0xFFFE; else
    // 0xFF, 0xFFFF and a u32. Then the bytes, no terminator.
    Bytes& text(const std::string& t)
    {
        if (t.size() < 0xFF)
            m_s += static_cast<char>(t.size());
        else if (t.size() < 0xFFFE)
            byte(0xFF).u16(static_cast<WORD>(t.size()));
        else
            byte(0xFF).u16(0xFFFF).u32(static_cast<DWORD>(t.size()));
        m_s += t;
        return *this;
    }
    // u16, or 0xFFFF and a u32.
    Bytes& count(DWORD n)
    {
        if (n < 0xFFFF)
            return u16(static_cast<WORD>(n));
        return u16(0xFFFF).u32(n);
    }
    // First object of a class: 0xFFFF, schema, name length, name.
    Bytes& newClass(const std::string& name, WORD schema = 0)
    {
        u16(0xFFFF).u16(schema).u16(static_cast<WORD>(name.size()));
        m_s += name;
        return *this;
    }
    // Later objects of a class: 0x8000 | the class's index in the object map.
    Bytes& oldClass(WORD index) { return u16(static_cast<WORD>(0x8000 | index)); }
    Bytes& byte(BYTE b)
    {
        m_s += static_cast<char>(b);
        return *this;
    }
    const std::string& str() const { return m_s; }

private:
    std::string m_s;
};

// Makes the language module the resource module while it lives.
class LanguageModule
{
public:
    LanguageModule() : m_h(::LoadLibraryA("QXRLang.dll")), m_previous(AfxGetResourceHandle())
    {
        if (m_h != NULL)
            AfxSetResourceHandle(m_h);
    }
    ~LanguageModule()
    {
        AfxSetResourceHandle(m_previous);
        if (m_h != NULL)
            ::FreeLibrary(m_h);
    }
    bool Loaded() const { return m_h != NULL; }
    LanguageModule(const LanguageModule&) = delete;
    LanguageModule& operator=(const LanguageModule&) = delete;

private:
    HMODULE m_h;
    HINSTANCE m_previous;
};

}  // namespace jobtest
