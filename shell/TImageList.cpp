/*
 * Keeps pictures at the list's size, scaling others to fit with their proportions kept, and emits
 * changed after each add or clear.
 */
#include "shell/TImageList.h"

namespace hgframe {

int TImageList::add(const QPixmap& picture)
{
    m_images.push_back(
        picture.size() == m_size ? picture : picture.scaled(m_size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    emit changed();
    return count() - 1;
}

QPixmap TImageList::image(int index) const
{
    return index >= 0 && index < count() ? m_images[size_t(index)] : QPixmap();
}

void TImageList::clear()
{
    m_images.clear();
    emit changed();
}

} // namespace hgframe
