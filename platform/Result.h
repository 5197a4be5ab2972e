// Result<T>: the value of an operation that can fail in an expected way (peer gone, bad frame, missing key),
// or the error that says why. Exceptions stay for what ends a whole operation.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace platform {

//! An expected failure: a number (errno, a status code of the caller's choice) and a text for logs.
struct Error
{
    int code = 0;
    std::string text;

    static Error fromErrno(int err, std::string context);
};

template<typename T>
class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_value(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value()
    {
        assert(ok());
        return std::get<0>(m_value);
    }
    const T& value() const
    {
        assert(ok());
        return std::get<0>(m_value);
    }
    T* operator->() { return &value(); }
    T& operator*() { return value(); }

    const Error& error() const
    {
        assert(!ok());
        return std::get<1>(m_value);
    }
    T valueOr(T fallback) const { return ok() ? std::get<0>(m_value) : std::move(fallback); }

private:
    std::variant<T, Error> m_value;
};

template<>
class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const Error& error() const
    {
        assert(m_failed);
        return m_error;
    }

private:
    Error m_error;
    bool m_failed = false;
};

} // namespace platform

// Propagates the error of an expression of Result type out of the enclosing function (which returns a Result).
#define HG_TRY(expr)                                                                                                  \
    do {                                                                                                               \
        if (auto _hg_result = (expr); !_hg_result.ok())                                                                \
            return _hg_result.error();                                                                                 \
    } while (false)
