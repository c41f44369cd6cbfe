/*
 * Converts and scales images once, in Add, so that Draw can paint the stored copy as it is.
 */
#include "platform/ImgList.h"

#include <algorithm>

namespace platform
{

// A size below 1 becomes 1, so (0, 16) gives 1 by 16.
TImageList::TImageList(int width, int height) : FWidth(std::max(width, 1)), FHeight(std::max(height, 1)) {}

int TImageList::Add(const QImage& image)
{
    QImage stored = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (stored.width() != FWidth || stored.height() != FHeight)
        stored = stored.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    FImages.push_back(stored);
    return Count() - 1;
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index) const
{
    // Must precede the cast, which would turn -1 into a huge index.
    if (index < 0 || index >= Count())
        return;
    canvas.Draw(x, y, FImages[static_cast<std::size_t>(index)]);
}

} // namespace platform
