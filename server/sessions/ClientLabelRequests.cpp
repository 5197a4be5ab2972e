// The session's label request: a printer status query is answered at once; any other label text becomes a label
// job in LabelJobQueue, which answers the form that asked when the label is done.
#include "server/core/LabelJobQueue.h"
#include "server/core/LabelRecords.h"
#include "server/links/labels/TLPThread.h"
#include "server/sessions/TClientThread.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace hgserver {

namespace {

//! The label text of a request: only what came, and only within its field, up to its NUL.
std::string labelTextOf(std::span<const std::byte> record)
{
    if (record.size() <= LABEL_TEXT_AT)
        return {};
    const size_t room = std::min(record.size() - LABEL_TEXT_AT, LABEL_TEXT_FIELD);
    const char* text = reinterpret_cast<const char*>(record.data() + LABEL_TEXT_AT);
    const void* nul = std::memchr(text, 0, room);
    return std::string(text, nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : room);
}

bool isStatusQuery(std::string_view text)
{
    return text.size() >= 2 && std::toupper(static_cast<unsigned char>(text[0])) == 'T' &&
           std::toupper(static_cast<unsigned char>(text[1])) == 'B';
}

} // namespace

void TClientThread::QNCMPrtLabel(std::span<const std::byte> record)
{
    std::string text = labelTextOf(record);
    if (isStatusQuery(text)) {
        std::vector<std::byte> echo(record.begin(), record.end());
        for (const size_t at : {LABEL_ERRORINFO1_AT, LABEL_ERRORINFO2_AT, LABEL_JOBRESULT_AT})
            if (at < echo.size())
                echo[at] = std::byte{0};
        SendResponse(echo, static_cast<int32_t>(echo.size()));
        return;
    }
    TLPThread::Request request;
    request.requester = weak_from_this();
    request.formId = readHeader(record).FormId;
    request.labelText = std::move(text);
    LabelJobQueue().Lblprt([&] { return TLPThread::create(m_context, request); });
}

} // namespace hgserver
