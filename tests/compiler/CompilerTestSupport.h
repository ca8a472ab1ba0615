// Shared pieces of the compiler tests: the resource module, sources written
// to files, and the bytes of a compiled file built from the format's tables.
#pragma once
#include <afx.h>

#include <stdint.h>
#include <string>

namespace kstest {

// Loads KScriptLang.dll (beside the test program) as the resource module once.
void UseCompilerResources();

// Writes text to <folder>\<name> and returns the path.
std::string WriteSource(const std::string& folder, const char* name, const std::string& text);

// A compiled file's bytes written by hand from the format's tables.
class Bytes
{
public:
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& U16(uint16_t v) { return Raw(&v, 2); }
    // Length prefix (a byte below 255, else 0xFF and a u16), then the bytes.
    Bytes& Text(const std::string& s);
    Bytes& Count(uint16_t n) { return U16(n); }
    // The first element of a class: 0xFFFF, schema 0, name length, name.
    Bytes& NewClass(const char* name);
    // A later element of the class numbered n.
    Bytes& ClassRef(uint16_t n) { return U16(static_cast<uint16_t>(0x8000 | n)); }
    const std::string& Get() const { return m_s; }

private:
    Bytes& Raw(const void* p, size_t n)
    {
        m_s.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string m_s;
};

}  // namespace kstest
