/*
 * Runs one job on a thread of its own: start() launches run(), which accepts the client, closes
 * the listener, calls the job and leaves its outcome in m_result. Each flag is raised before the
 * callback, so a callback that asks settled() or finished() sees the new state. result() joins
 * before it gives m_result away.
 */
#include "sim/qnsim/DataTransfer.h"

#include "sim/qnsim/DataLink.h"

#include <exception>

namespace qnsim {

DataTransfer::DataTransfer(platform::Socket listener, const StopSignal& stop, std::function<void()> finished)
    : m_listener(std::move(listener)), m_port(platform::localPort(m_listener).valueOr(0)), m_stop(stop),
      m_finishedCallback(std::move(finished))
{
}

DataTransfer::~DataTransfer()
{
    // Cancelling first cuts short the wait for a client, so the join need not last the whole
    // ConnectPatience; destroying a std::thread that is still joinable would end the program.
    cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void DataTransfer::start(Job job)
{
    m_thread = std::thread([this, job = std::move(job)] { run(job); });
}

void DataTransfer::run(const Job& job)
{
    try {
        auto link = DataLink::accept(m_listener, m_stop, m_cancel, ConnectPatience);
        m_listener.close();
        const std::function<void()> dataEnded = [this] {
            m_dataEnded.store(true);
            m_finishedCallback();
        };
        if (link)
            m_result = job(*link, dataEnded);
        else
            m_result.problem =
                link.error().code == DataLink::Stopped ? "stopped before the client connected" : link.error().text;
    } catch (const std::exception& failure) {
        m_result.complete = false;
        m_result.problem = std::string("transfer failed: ") + failure.what();
    }
    m_finished.store(true);
    m_finishedCallback();
}

TransferResult& DataTransfer::result()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_result;
}

} // namespace qnsim
