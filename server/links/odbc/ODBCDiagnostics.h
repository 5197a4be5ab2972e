// The one error text that a relational-database session reports for a failed ODBC call, made from the diagnostic
// records of the failing handle, with readable additions for three native errors of the relational manager.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hgserver {

//! One diagnostic record as SQLGetDiagRec gives it.
struct DiagnosticRecord
{
    std::string State; //!< SQLSTATE, five characters
    int32_t NativeError = 0;
    std::string Message;
};

inline constexpr std::string_view InvalidHandleText = "Invalid handle for ODBC request.";

//! Builds the text record by record. Starts from the text held before; the first record with a message replaces
//! it, records without a message are skipped.
class DiagnosticText
{
public:
    explicit DiagnosticText(std::string previous) : m_text(std::move(previous)) {}

    void add(const DiagnosticRecord& record);
    //! The driver manager refused the handle: the text says so, and no further record is read.
    void invalidHandle() { m_text = InvalidHandleText; }

    //! The text with the native error's addition (host named) or, when no text remains, the unknown-error text.
    std::string finish(std::string_view host) const;

private:
    std::string m_text;
    bool m_haveMessage = false;
    bool m_haveRecord = false;
    DiagnosticRecord m_last; //!< the last record read, with or without a message
};

//! The addition for a native error of the relational manager, or empty for any other error.
std::string nativeErrorAddition(int32_t nativeError, std::string_view host);

} // namespace hgserver
