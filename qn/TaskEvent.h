// The event of the cooperative tasks: a posted flag with a code. Nothing waits on it; a task tests it when the
// dispatcher calls the task, and returns when nothing it waits for is posted.
//
// Threading: none; an event belongs to the session of the thread that runs it.
#pragma once

#include "qn/Status.h"

#include <cstdint>
#include <initializer_list>

namespace qn {

enum class TakeMode
{
    Peek,    //!< leave the event posted
    Consume, //!< reset it
};

class TaskEvent
{
public:
    void post(int32_t code)
    {
        m_code = code;
        m_posted = true;
    }
    void reset()
    {
        m_code = 0;
        m_posted = false;
    }
    bool isPosted() const { return m_posted; }
    //! The posted code, or LQNRC_NOT_COMPLETED (2195) when the event is not posted (then nothing changes).
    int32_t take(TakeMode mode)
    {
        if (!m_posted)
            return LQNRC_NOT_COMPLETED;
        const int32_t code = m_code;
        if (mode == TakeMode::Consume)
            reset();
        return code;
    }

private:
    int32_t m_code = 0;
    bool m_posted = false;
};

//! The first posted event of the list (none is consumed), else the fallback.
inline TaskEvent* firstPostedEvent(std::initializer_list<TaskEvent*> events, TaskEvent* fallback = nullptr)
{
    for (TaskEvent* event : events)
        if (event != nullptr && event->isPosted())
            return event;
    return fallback;
}

} // namespace qn
