#include "qn/MessageStore.h"

#include <cstring>

namespace qn {

Status MessageStore::add(std::string_view text)
{
    if (m_count == 0) {
        m_writePosition = 0;
        m_readPosition = 0;
    }
    // The text and its NUL must lie inside the store.
    if (size_t(m_writePosition) + text.size() + 1 > Capacity)
        return StatusMessageStoreFull;
    // A NUL inside the text would end it early: keep only what precedes it.
    text = text.substr(0, text.find('\0'));
    std::memcpy(m_texts.data() + m_writePosition, text.data(), text.size());
    m_writePosition += int32_t(text.size());
    m_texts[size_t(m_writePosition++)] = '\0';
    ++m_count;
    return 0;
}

std::optional<std::string_view> MessageStore::takeNext()
{
    if (m_count <= 0 || m_readPosition >= m_writePosition)
        return std::nullopt;
    const std::string_view text(m_texts.data() + m_readPosition);
    m_readPosition += int32_t(text.size() + 1);
    return text;
}

} // namespace qn
