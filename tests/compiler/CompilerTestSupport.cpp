#include "CompilerTestSupport.h"

#include <gtest/gtest.h>

#include "CDefinitionFile.h"
#include "TestSupport.h"

namespace kstest {

void UseCompilerResources()
{
    static HINSTANCE hModule = NULL;
    if (hModule == NULL) {
        char path[MAX_PATH] = "";
        ::GetModuleFileNameA(NULL, path, MAX_PATH);
        std::string dir = path;
        dir = dir.substr(0, dir.rfind('\\') + 1);
        hModule = ::LoadLibraryA((dir + "KScriptLang.dll").c_str());
        ASSERT_NE(nullptr, hModule);
        QxRegisterProgramDefinitionClasses();
    }
    AfxSetResourceHandle(hModule);
}

std::string WriteSource(const std::string& folder, const char* name, const std::string& text)
{
    std::string path = folder + "\\" + name;
    qxtest::WriteFileBytes(path, text);
    return path;
}

Bytes& Bytes::Text(const std::string& s)
{
    if (s.size() < 255) {
        uint8_t n = static_cast<uint8_t>(s.size());
        Raw(&n, 1);
    } else {
        uint8_t escape = 0xFF;
        Raw(&escape, 1);
        U16(static_cast<uint16_t>(s.size()));
    }
    return Raw(s.data(), s.size());
}

Bytes& Bytes::NewClass(const char* name)
{
    U16(0xFFFF).U16(0).U16(static_cast<uint16_t>(strlen(name)));
    return Raw(name, strlen(name));
}

}  // namespace kstest
