#pragma once

#include <QImage>
#include <QString>

namespace trekora::screen {

// The three turns of the screen-shot window's Rotate menu, in menu order.
enum class Rotation { Right90, Left90, Half };

// The picture turned pixel by pixel in 32-bit colour: Right90 clockwise,
// Left90 counter-clockwise; width and height swap for the quarter turns.
QImage rotated(const QImage& picture, Rotation rotation);

// The picture `factor` times as wide and high, each pixel a block of
// factor × factor (no smoothing).
QImage enlarged(const QImage& picture, int factor);

// The three sizes of the Image Size menu: index 0 ... 2 is 1X ... 3X; no
// checked entry (-1) or anything else counts as 3X.
int sizeFactor(int checkedIndex);
// The stored "image"/"size" setting as a size index (default 2, 3X).
int sizeIndexFromSetting(const QString& value);

// Seconds between automatic fetches for an interval entry (0 = only on request).
int intervalSeconds(int index);

// Windows bitmap or PNG, by the file's ending ("bmp" for anything else).
const char* imageFormatOf(const QString& path);

} // namespace trekora::screen
