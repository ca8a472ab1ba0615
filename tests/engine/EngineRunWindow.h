// A hidden window that follows an engine run as the pages do: it keeps every
// notice it is sent, with the text the notice carries, and the last progress.
#pragma once
#include <afx.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class EngineRunWindow
{
public:
    struct Notice
    {
        int code;
        std::string text;  // the path or name of codes 0, 3, 10, 11, 13, 15, 22-24
        LPARAM value;
    };

    EngineRunWindow();
    ~EngineRunWindow();
    EngineRunWindow(const EngineRunWindow&) = delete;
    EngineRunWindow& operator=(const EngineRunWindow&) = delete;

    HWND Handle() const { return m_hWnd; }
    // Pumps until one of the codes arrives; FALSE after the time-out.
    bool WaitFor(std::initializer_list<int> codes, DWORD ms = 60000);
    // The end of a test run (25 or 26).
    bool WaitForTestEnd(DWORD ms = 30000) { return WaitFor({25, 26}, ms); }
    std::vector<int> Codes() const;
    std::vector<std::string> NamesOf(int code) const;
    int Count(int code) const;
    // The value of the first notice of the code; -1 when none came.
    LPARAM Value(int code) const;

    std::vector<Notice> m_notices;
    int m_lastProgress = -1;
    std::function<void(const Notice&)> m_onNotice;  // runs on the window's thread

private:
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp);
    bool Has(std::initializer_list<int> codes) const;
    HWND m_hWnd;
};

// The backup run the start page starts once the items are collected (the log,
// the space check, the run, its end awaited): the result of code 6; -100 when
// it did not start, -1 when it did not end.
int RunCollectedBackup();
// The restore run of the start-restore page: the result of code 17; 4000 +
// the engine's code when it did not start, -1 when it did not end.
int RunPreparedRestore();
