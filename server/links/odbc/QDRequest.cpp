// SQL execution and replies of a relational-database session: a statement without rows is executed and answered
// with one short piece; a query is answered with its column descriptions in a first piece and one piece per row,
// each row sent once the next one has been fetched, so that the last row can be marked as the last piece.
#include "server/links/odbc/QDDBThread.h"

#include "server/core/ServerLog.h"
#include "server/links/odbc/QDRecords.h"
#include "server/links/odbc/QVRODBC.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace hgserver {

namespace {

constexpr int32_t ODBC_NO_DATA = 100;

// Room for a piece of the descriptions or of one row whose values are no longer than the driver reported (and no
// longer than the cut); a longer row makes the buffer grow.
size_t initialPieceRoom(const QVRODBC& odbc)
{
    size_t descriptions = sizeof(TQDReplyRec);
    size_t values = sizeof(TQDReplyRec);
    for (int32_t column = 0; column < odbc.GetColumnCount(); ++column) {
        const TQDEntry& info = odbc.GetColumnInfo(column);
        descriptions += sizeof(TQDEntryHeader) + info.Text.size() + 1;
        values += sizeof(TQDEntryHeader) +
                  std::min<size_t>(static_cast<size_t>(std::max(info.Size, 0)), QVRODBC::ValueBufferSize);
    }
    return std::max(descriptions, values);
}

void startPiece(std::vector<std::byte>& piece)
{
    piece.assign(sizeof(TQDReplyRec), std::byte{0});
}

} // namespace

void QDDBThread::QDRequest(std::span<const std::byte> record)
{
    const TQDRequestRec request = readRecord<TQDRequestRec>(record);
    int32_t rowLimit = 0;
    try {
        const std::string_view text = requestSQLText(record);
        m_odbc->SetSQL(text);
        rowLimit = request.RowLimit;
        if (detailed())
            Logger().LogColorMsg(LogColor::Green, m_logPrefix + "Processing SQL statement '" + std::string(text) + "'");
    } catch (const std::exception&) {
        SendError(request.Header, "An error occurred in HGServer - please try again.", "QDRequest1", QD_ERROR_INTERNAL);
        return;
    }
    try {
        runStatement(request, rowLimit);
    } catch (const std::exception& exception) {
        SendError(request.Header, exception.what(), "QDRequest5", QD_ERROR_INTERNAL);
        m_odbc->FreeStatement();
    }
}

// A cancel closes the connection while a fetch runs; the fetch then stops early with what it had, which may be no
// descriptions or values at all. Whatever the column count, the result ends with the error of a broken statement.
void QDDBThread::throwWhenCancelled() const
{
    if (!m_odbc->IsConnected())
        throw std::runtime_error("The connection was closed while the statement ran.");
}

void QDDBThread::runStatement(const TQDRequestRec& request, int32_t rowLimit)
{
    // A connection closed by the idle time-out or a cancel opens again here. A failure is not answered by itself:
    // the statement then fails on the missing connection, and that error is sent.
    if (!m_odbc->IsConnected())
        SetupConnect();

    if (request.Kind == QD_KIND_EXECUTE) {
        if (!m_odbc->ExecDirect() && m_odbc->GetReturnCode() != ODBC_NO_DATA) {
            SendError(request.Header, m_odbc->GetErrorMessage(), "QDRequest2", m_odbc->GetReturnCode());
            return;
        }
        std::array<std::byte, sizeof(TQDReplyRec)> reply{};
        writeQDReplyHead(reply, request.Header, SEQ_ONLY, m_token, 0);
        SendResponse(reply, static_cast<int32_t>(reply.size()));
        return;
    }

    if (!m_odbc->Fetch()) {
        SendError(request.Header, m_odbc->GetErrorMessage(), "QDRequest3", m_odbc->GetReturnCode());
        m_odbc->FreeStatement();
        return;
    }
    throwWhenCancelled();
    sendQueryResult(request, rowLimit);
}

void QDDBThread::sendQueryResult(const TQDRequestRec& request, int32_t rowLimit)
{
    QVRODBC& odbc = *m_odbc;
    const bool noRows = odbc.GetReturnCode() == ODBC_NO_DATA;
    const int32_t columns = odbc.GetColumnCount();
    auto& log = Logger();

    // One buffer for the whole result, reused for every piece; it grows for a row longer than its room.
    std::vector<std::byte> piece;
    const size_t room = initialPieceRoom(odbc);
    if (detailed())
        log.LogColorMsg(LogColor::Blue,
                        m_logPrefix + "Getting " + std::to_string(room) + " bytes for output message buffer.");
    piece.reserve(room);

    startPiece(piece);
    if (detailed())
        log.LogColorMsg(LogColor::Green, "Column info: " + std::to_string(columns) + " columns returned:");
    for (int32_t column = 0; column < columns; ++column) {
        const TQDEntry& info = odbc.GetColumnInfo(column);
        appendQDEntry(piece, info.ColumnNumber, info.SQLType, descriptionEntrySize(info.Size), info.Text);
        if (detailed()) {
            log.LogColorMsg(LogColor::Green, "  Col number = " + std::to_string(info.ColumnNumber) +
                                                 ", Col type = " + std::to_string(info.SQLType) +
                                                 ", Col size = " + std::to_string(info.Size));
            log.LogColorMsg(LogColor::Green, "  Col Name = " + info.Text +
                                                 ", Col name actual length = " + std::to_string(info.Text.size()));
            log.LogColorMsg(LogColor::Green, " ");
        }
    }
    writeQDReplyHead(piece, request.Header, noRows ? SEQ_ONLY : SEQ_FIRST, m_token, noRows ? 0 : columns);
    SendResponse(piece, static_cast<int32_t>(piece.size()));
    if (noRows)
        return;

    // The first row has been fetched already. Each row is sent once the next fetch has told whether it is the last.
    m_rowNumber = 0;
    for (;;) {
        startPiece(piece);
        ++m_rowNumber;
        if (rowLimit > 0 && m_rowNumber > rowLimit) {
            writeQDReplyHead(piece, request.Header, SEQ_LAST, m_token, columns);
            SendResponse(piece, static_cast<int32_t>(piece.size()));
            odbc.FreeStatement();
            return;
        }
        if (m_terminated) {
            odbc.FreeStatement();
            return;
        }

        if (detailed())
            log.LogColorMsg(LogColor::Green, "Row number = " + std::to_string(m_rowNumber));
        for (int32_t column = 0; column < columns; ++column) {
            const TQDEntry& value = odbc.GetRowValue(column);
            appendQDEntry(piece, value.ColumnNumber, value.SQLType, value.Size, value.Text);
            if (detailed()) {
                log.LogColorMsg(LogColor::Green, "  Col number = " + std::to_string(value.ColumnNumber) +
                                                     ", Col type = " + std::to_string(value.SQLType) +
                                                     ", Col size = " + std::to_string(value.Size));
                const std::string length = std::to_string(value.Text.size());
                if (value.Text.size() > 200)
                    log.LogColorMsg(LogColor::Green, "  Col value = " + value.Text.substr(0, 20) +
                                                         " (truncated)... Col value actual length = " + length);
                else
                    log.LogColorMsg(LogColor::Green,
                                    "  Col value = " + value.Text + ", Col value actual length = " + length);
                log.LogColorMsg(LogColor::Green, " ");
            }
        }

        if (!odbc.Fetch()) {
            if (odbc.GetReturnCode() != ODBC_NO_DATA) {
                SendError(request.Header, odbc.GetErrorMessage(), "QDRequest4", odbc.GetReturnCode());
                odbc.FreeStatement();
                return;
            }
            writeQDReplyHead(piece, request.Header, SEQ_LAST, m_token, columns);
            SendResponse(piece, static_cast<int32_t>(piece.size()));
            odbc.FreeStatement();
            return;
        }
        throwWhenCancelled();
        writeQDReplyHead(piece, request.Header, SEQ_NEXT, m_token, columns);
        SendResponse(piece, static_cast<int32_t>(piece.size()));
    }
}

} // namespace hgserver
