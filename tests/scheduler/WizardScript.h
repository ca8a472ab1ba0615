// Drives a modal dialog from the thread's timer: each step runs once its
// condition holds; a step that opens a nested modal loop lets the next ones
// run inside it.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace qxtest {

class Script
{
public:
    struct Step
    {
        std::function<bool()> ready;
        std::function<void()> run;
    };
    explicit Script(std::vector<Step> steps)
    {
        Steps() = std::move(steps);
        Next() = 0;
        m_id = ::SetTimer(NULL, 0, 10, Tick);
    }
    ~Script()
    {
        ::KillTimer(NULL, m_id);
        Steps().clear();
    }
    static size_t Taken() { return Next(); }

private:
    static std::vector<Step>& Steps()
    {
        static std::vector<Step> steps;
        return steps;
    }
    static size_t& Next()
    {
        static size_t next = 0;
        return next;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (Next() >= Steps().size() || !Steps()[Next()].ready())
            return;
        const size_t at = Next()++;
        Steps()[at].run();
    }
    UINT_PTR m_id;
};

inline HWND Dialog(const char* caption)
{
    HWND h = ::FindWindowA("#32770", caption);
    return h != NULL && ::IsWindowVisible(h) ? h : NULL;
}

inline void Click(HWND hDlg, int id)
{
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, id)));
}

inline void Check(HWND hDlg, int id, bool on)
{
    ::CheckDlgButton(hDlg, id, on ? BST_CHECKED : BST_UNCHECKED);
}

inline bool Enabled(HWND hDlg, int id)
{
    return ::IsWindowEnabled(::GetDlgItem(hDlg, id)) != FALSE;
}

inline bool Visible(HWND hDlg, int id)
{
    return ::IsWindowVisible(::GetDlgItem(hDlg, id)) != FALSE;
}

}  // namespace qxtest
