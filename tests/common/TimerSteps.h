// Drives modal windows from inside their own message loop: each step runs
// once its condition holds, one per tick of a thread timer. A step counts as
// taken before it runs, so a step that opens a nested modal loop lets the
// next ones run inside it.
#pragma once
#include <windows.h>

#include <functional>
#include <utility>
#include <vector>

namespace qxtest {

class TimerSteps
{
public:
    struct Step
    {
        std::function<bool()> ready;
        std::function<void()> run;
    };
    explicit TimerSteps(std::vector<Step> steps)
    {
        s_steps = std::move(steps);
        s_next = 0;
        m_id = ::SetTimer(NULL, 0, 10, Tick);
    }
    ~TimerSteps()
    {
        ::KillTimer(NULL, m_id);
        s_steps.clear();
    }
    TimerSteps(const TimerSteps&) = delete;
    TimerSteps& operator=(const TimerSteps&) = delete;
    static size_t Taken() { return s_next; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_next >= s_steps.size() || !s_steps[s_next].ready())
            return;
        const size_t at = s_next++;
        s_steps[at].run();
    }
    static inline std::vector<Step> s_steps;
    static inline size_t s_next = 0;
    UINT_PTR m_id;
};

}  // namespace qxtest
