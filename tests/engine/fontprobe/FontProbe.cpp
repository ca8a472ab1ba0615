// fontprobe FACE: 0 when GDI of this new process knows a font family of that
// name, 1 when it does not, 2 on a wrong call.
#include <windows.h>

#include <cstring>

namespace {

int CALLBACK Found(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM lParam)
{
    *reinterpret_cast<bool*>(lParam) = true;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::strlen(argv[1]) >= LF_FACESIZE)
        return 2;
    HDC hDC = CreateCompatibleDC(NULL);
    if (hDC == NULL)
        return 2;
    LOGFONTA lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(lf.lfFaceName, argv[1], LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExA(hDC, &lf, &Found, reinterpret_cast<LPARAM>(&found), 0);
    DeleteDC(hDC);
    return found ? 0 : 1;
}
