/*
 * Talks to the test server through the environment and through files: QX_FTP_PORTS gives the
 * ports, and QX_FTP_WORK names the folder holding the server's root and state. Control writes the
 * JSON that steers the server, and Commands reads back the log of what it received. The class
 * itself keeps no state.
 */
#include "FtpTestServer.h"

#include <shellapi.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "TestSupport.h"

namespace {

std::string Work()
{
    const char* work = getenv("QX_FTP_WORK");
    return work != NULL ? work : "";
}

int PortAt(int index)
{
    return qxtest::PortFromEnvironment("QX_FTP_PORTS", index);
}

using qxtest::RemoveTree;

}  // namespace

bool FtpTestServer::Available()
{
    return Port() != 0 && !Work().empty();
}

int FtpTestServer::Port()
{
    return PortAt(0);
}

int FtpTestServer::BarePort()
{
    return PortAt(1);
}

void FtpTestServer::Reset()
{
    std::string root = Work() + "\\root";
    RemoveTree(root);
    CreateDirectoryA(root.c_str(), NULL);
    DeleteFileA((Work() + "\\state\\commands.log").c_str());
    // An empty object drops the cuts and refusals an earlier test asked for.
    Control("{}");
}

void FtpTestServer::Control(const std::string& json)
{
    qxtest::WriteFileBytes(Work() + "\\state\\control.json", json);
}

std::vector<std::string> FtpTestServer::Commands()
{
    std::vector<std::string> lines;
    std::ifstream in(Work() + "\\state\\commands.log");
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

size_t FtpTestServer::CountCommands(const std::string& verb)
{
    size_t n = 0;
    for (const std::string& line : Commands()) {
        // The blank keeps a longer word that merely begins with the verb from counting; a verb
        // without arguments matches as the whole line.
        if (line == verb || line.rfind(verb + " ", 0) == 0)
            n++;
    }
    return n;
}

std::string FtpTestServer::RootPath(const std::string& relative)
{
    std::string path = Work() + "\\root\\" + relative;
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}
