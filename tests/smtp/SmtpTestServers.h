// The test mail servers that CTest starts for a run (smtp_servers.py): their
// ports and the messages they saved, as the tests of the client and of the
// engine's report mail read them.
#pragma once

#include <winsock2.h>

#include <fstream>
#include <string>

#include "TestSupport.h"

namespace smtptest {

inline const char kUser[] = "backup-user";
inline const char kPassword[] = "s3cret-Pass word";  // as the test servers know it

inline const int kWinsock = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
}();

inline std::string ServerFolder()
{
    const char* dir = getenv("QX_SMTP_SERVERS");
    return dir ? dir : "";
}

inline int Port(const char* name)
{
    std::ifstream in(ServerFolder() + "\\ports");
    std::string key;
    int port;
    while (in >> key >> port)
        if (key == name)
            return port;
    return 0;
}

inline int MessageCount()
{
    int n = 0;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((ServerFolder() + "\\messages\\*.eml").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do
            ++n;
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    return n;
}

inline std::string Recorded(int n, const char* ext)
{
    return qxtest::ReadFileBytes(ServerFolder() + "\\messages\\" + std::to_string(n) + ext);
}

}  // namespace smtptest
