// The label records of message type 6: the label request a client sends (also echoed as the answer to a status
// query) and the label job's answer, with the job's result bits.
#pragma once

#include "server/core/ConsoleProtocol.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace hgserver {

// Result bits of a label job (JobResult); 0 means the label was printed.
inline constexpr uint8_t LJR_NOTREADY = 1; //!< the printer did not answer, or the job could not run
inline constexpr uint8_t LJR_CANCELED = 2; //!< the operator cancelled, or no operator could be asked
inline constexpr uint8_t LJR_NOMEMORY = 4; //!< no memory for the label's bitmap
inline constexpr uint8_t LJR_BADTAPE = 8;  //!< a tape width with no layout, or an unknown printer error

//! The printer's status area of the label records, and the length of its status block.
inline constexpr size_t LABEL_STATUS_SIZE = 32;
//! The label text field: at most 40 characters and a NUL.
inline constexpr size_t LABEL_TEXT_FIELD = 41;

#pragma pack(push, 1)

//! Type 6, client to server, 77 bytes; the status query ("TB...") comes back as it came but for three bytes.
struct TPrnLabelRec
{
    TMsgHeader Header;
    uint8_t Status[LABEL_STATUS_SIZE]; //!< zero in a request
    char LabelText[LABEL_TEXT_FIELD];
};

//! Type 6, server to client, 76 bytes: the job's answer.
struct TPrnLabelStatusRec
{
    TMsgHeader Header;
    uint8_t Status[LABEL_STATUS_SIZE]; //!< the printer's last status block, with the three fields below written over
    uint8_t Unused[40];
};

#pragma pack(pop)

static_assert(sizeof(TPrnLabelRec) == 77);
static_assert(sizeof(TPrnLabelStatusRec) == 76);

// Offsets of the fields inside the records (within Status: offset - 4).
inline constexpr size_t LABEL_ERRORINFO1_AT = 12;
inline constexpr size_t LABEL_ERRORINFO2_AT = 13;
inline constexpr size_t LABEL_JOBRESULT_AT = 21;
inline constexpr size_t LABEL_TEXT_AT = offsetof(TPrnLabelRec, LabelText);
static_assert(LABEL_TEXT_AT == 36);

//! A label request as a client sends it: 77 bytes, the text cut to its field.
inline std::vector<std::byte> buildLabelRequest(uint16_t formId, std::string_view labelText)
{
    TPrnLabelRec request{};
    request.Header.MsgType = MT_PRNLABEL;
    request.Header.FormId = formId;
    setFieldText(request.LabelText, labelText);
    return recordBytes(request, sizeof request);
}

} // namespace hgserver
