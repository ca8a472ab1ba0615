// The test FTP server that run_with_server.sh starts beside the program: its
// ports, its root and state folders, and what it was told and received.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

class FtpTestServer
{
public:
    // FALSE when the program runs without the server.
    static bool Available();
    static int Port();
    static int BarePort();

    // Empties the root, the command log and the control file.
    static void Reset();
    // The control file's JSON text (see ftp_server.py).
    static void Control(const std::string& json);
    static std::vector<std::string> Commands();
    static size_t CountCommands(const std::string& verb);
    // A path below the root, "/" as separator.
    static std::string RootPath(const std::string& relative);
};
