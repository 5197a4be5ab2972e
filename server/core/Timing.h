// The fixed waits of the console server in one place, so that tests can shorten them. The defaults are the
// server's own.
#pragma once

#include <chrono>

namespace hgserver {

struct Timing
{
    using Duration = std::chrono::milliseconds;

    Duration tick{60000};            //!< the main thread's tick: every storage-manager thread's minute
    Duration startupSettle{1000};    //!< the main thread's pause after its start-up sequence
    Duration qnThreadSpacing{500};   //!< between the starts of two storage-manager threads
    Duration shutdownGrace{15000};   //!< time the connected clients get to sign off after the shutdown notice
    Duration shutdownSettle{1500};   //!< time the signalled threads get to end
    Duration sessionWait{3000};      //!< a session's wait for its next request
    Duration busyRequeue{1000};      //!< a command that finds the session busy waits this long and is retried
    Duration configUpdateWait{1000}; //!< a configuration request waits in steps of this while an update runs
    Duration workerJoin{10000};      //!< the end of the server waits at most this long for its worker threads
    Duration dbListWait{30000};      //!< a database-names request waits this long for a fresh database list
    Duration qdStartPause{500};      //!< between starting a database session and handing it its connect request
    Duration qdIdleTimeout{5000};    //!< a database connection idle this long after a request is closed
    Duration fxferWait{120000};      //!< a file transfer's wait for its next request before the waiting line
    Duration qdRetry{500};           //!< a statement that the driver reports as still running is run again after this

    // The label printer's jobs.
    Duration labelReadWait{1500};      //!< the job's wait for the printer's answers before it looks again
    Duration labelStartPause{100};     //!< the renderer's pause before it resets the printer
    Duration labelResponseWait{20000}; //!< how long the printer has to answer a reset; also the longest XOFF
    Duration labelQuestionPause{500};  //!< before the question about the tape's size
    Duration labelBusyPoll{100};       //!< how often a renderer held by XOFF looks again
    int labelRowPausePercent = 100;    //!< the layouts' pauses between paced bytes, in percent
};

} // namespace hgserver
