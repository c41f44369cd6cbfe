#pragma once

// A list of images of one fixed size, drawn by index.

#include "platform/Graphics.h"

#include <QImage>

#include <vector>

namespace platform
{

class TImageList
{
  public:
    TImageList(int width, int height);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return static_cast<int>(FImages.size()); }

    // Adds an image (scaled to the list's size when it differs); returns its index.
    int Add(const QImage& image);
    void Clear() { FImages.clear(); }
    const QImage& Image(int index) const { return FImages.at(static_cast<std::size_t>(index)); }

    // Draws image index with its top-left corner at (x, y); an index outside the list
    // draws nothing.
    void Draw(TCanvas& canvas, int x, int y, int index) const;

  private:
    int FWidth;
    int FHeight;
    std::vector<QImage> FImages;
};

} // namespace platform
