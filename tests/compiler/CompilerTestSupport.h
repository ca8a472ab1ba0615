// Shared pieces of the compiler tests: the resource module, sources written
// to files, and the bytes of a compiled file built from the format's tables.
#pragma once
#include <afx.h>

#include <stdint.h>
#include <string>
#include <vector>

namespace kstest {

// Loads KScriptLang.dll (beside the test program) as the resource module once.
void UseCompilerResources();

// Writes text to <folder>\<name> and returns the path.
std::string WriteSource(const std::string& folder, const char* name, const std::string& text);

// The sections every program needs, and sources built from them.
extern const std::string kMain;
extern const std::string kVersion;
extern const std::string kPath;
extern const std::string kRestore;
extern const std::string kRequired;
std::string Source(const std::string& programBody);
// The required sections with one of them replaced.
std::string With(const std::string& main, const std::string& version, const std::string& path,
                 const std::string& restore, const std::string& extra = "");

// A source with one fault: its code, the code's text and, for the codes
// that show it, the offending element's markup.
struct FaultCase
{
    int code;
    const char* message;
    std::string source;
    const char* markup;  // shown after "In Line:", or NULL
};
// Every fault a definition source can have, each code at least once.
const std::vector<FaultCase>& FaultCases();
// The report text the compiler gives for a fault.
std::string ExpectedReport(const FaultCase& c);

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
