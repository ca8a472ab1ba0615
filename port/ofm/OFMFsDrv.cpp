// Stand-in for the open-file driver: a service named "OFMFsDrv" that reports
// itself running until the service control manager stops it. The snapshot
// state lives with the control program.
#include <windows.h>

namespace {

const char kServiceName[] = "OFMFsDrv";

SERVICE_STATUS_HANDLE g_hStatus = NULL;
HANDLE g_hStop = NULL;

void Report(DWORD state)
{
    SERVICE_STATUS status = {};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    ::SetServiceStatus(g_hStatus, &status);
}

DWORD WINAPI Handler(DWORD control, DWORD, LPVOID, LPVOID)
{
    if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
        Report(SERVICE_STOP_PENDING);
        ::SetEvent(g_hStop);
    }
    return NO_ERROR;
}

void WINAPI ServiceMain(DWORD, LPSTR*)
{
    g_hStatus = ::RegisterServiceCtrlHandlerExA(kServiceName, Handler, NULL);
    if (g_hStatus == NULL)
        return;
    Report(SERVICE_RUNNING);
    ::WaitForSingleObject(g_hStop, INFINITE);
    Report(SERVICE_STOPPED);
}

}  // namespace

int main()
{
    g_hStop = ::CreateEventA(NULL, TRUE, FALSE, NULL);
    SERVICE_TABLE_ENTRYA table[] = {{const_cast<char*>(kServiceName), ServiceMain}, {NULL, NULL}};
    return ::StartServiceCtrlDispatcherA(table) ? 0 : 1;
}
