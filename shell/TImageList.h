// TImageList: a numbered list of pictures of one size, shared by the controls that draw from it. The controls
// follow its changes (`changed`) and forget it when it is destroyed.
//
// Threading: GUI thread only.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QSize>

#include <vector>

namespace hgframe {

class TImageList : public QObject
{
    Q_OBJECT

public:
    TImageList(QSize size, QObject* parent = nullptr) : QObject(parent), m_size(size) {}

    QSize size() const { return m_size; }
    int count() const { return int(m_images.size()); }
    //! Appends the picture, scaled to the list's size; its index.
    int add(const QPixmap& picture);
    //! The picture at that index; a null pixmap outside the list.
    QPixmap image(int index) const;
    void clear();

signals:
    void changed();

private:
    QSize m_size;
    std::vector<QPixmap> m_images;
};

} // namespace hgframe
