#include "admin/frame/SecretText.h"

namespace arkadmin {

void SecretText::assign(std::string_view text)
{
    clear();
    m_text.assign(text);
}

void SecretText::clear() noexcept
{
    // Also the bytes of the capacity beyond the text: an earlier, longer secret may still lie there.
    m_text.resize(m_text.capacity());
    volatile char* cursor = m_text.data();
    for (size_t i = 0; i < m_text.size(); ++i)
        cursor[i] = 0;
    m_text.clear();
}

} // namespace arkadmin
