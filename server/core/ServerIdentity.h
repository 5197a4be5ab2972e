// What the server tells about itself: the computer's name, when the server started and the folder it was installed
// in. The main server thread sets them; the administration requests read them.
//
// Threading: every member may be called from any thread.
#pragma once

#include <ctime>
#include <mutex>
#include <string>

namespace hgserver {

class ServerIdentity
{
public:
    void setStart(std::time_t startTime, std::string programDir)
    {
        std::lock_guard guard(m_lock);
        m_startTime = startTime;
        m_programDir = std::move(programDir);
    }
    void setHostName(std::string name)
    {
        std::lock_guard guard(m_lock);
        m_hostName = std::move(name);
    }
    //! The server computer's name; "Unknown" until the server listens.
    std::string ServerHostName() const
    {
        std::lock_guard guard(m_lock);
        return m_hostName;
    }
    std::time_t StartTime() const
    {
        std::lock_guard guard(m_lock);
        return m_startTime;
    }
    //! The installation folder, without a trailing separator (the registry backups live there).
    std::string ProgramDir() const
    {
        std::lock_guard guard(m_lock);
        return m_programDir;
    }

private:
    mutable std::mutex m_lock;
    std::string m_hostName{"Unknown"};
    std::time_t m_startTime = std::time(nullptr);
    std::string m_programDir;
};

} // namespace hgserver
