// Byte builders for golden files and small helpers shared by the archive
// tests.
#pragma once
#include <afx.h>

#include <string>

#include "CLogSink.h"

class CLogger;

namespace archtest {

// Little-endian values as the class library's archive writes them.
inline std::string U16(unsigned v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
inline std::string U32(unsigned long v)
{
    return U16(v & 0xFFFF) + U16((v >> 16) & 0xFFFF);
}
// A text below 255 bytes: one length byte, then the bytes.
inline std::string Str(const std::string& s)
{
    return std::string(1, static_cast<char>(s.size())) + s;
}

// Writes obj.Serialize to a file at path.
void StoreToFile(const std::string& path, CObject& obj);
// Reads path into obj through Serialize. Returns the archive exception's
// cause, kOtherException for any other of the library's exceptions, or -1
// when nothing was thrown.
const int kOtherException = 1000;
int LoadFromFile(const std::string& path, CObject& obj);

// Keeps the trace lines written while it lives.
class CapturedLog : public CLogSink
{
public:
    CapturedLog();
    ~CapturedLog() override;
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
    int Flush() override { return 0; }
    int Write(const std::string& text) override
    {
        m_text += text;
        return 0;
    }
    int SetBufferSize(int) override { return 0; }
    void SetEnabled(BOOL) override {}
    BOOL IsEnabled() override { return TRUE; }

    bool Has(const std::string& part) const { return m_text.find(part) != std::string::npos; }

    std::string m_text;

private:
    CLogger* m_pOld;
    CLogger* m_pLogger;
};

}  // namespace archtest
