/*
 * Holds the screen-shot window's picture helpers. rotated and enlarged both first convert to
 * 32-bit RGB so they can treat each scan line as QRgb values. The other helpers map menu indexes
 * and stored settings to size factors, fetch intervals and a file format.
 */
#include "gps/ScreenPicture.h"

#include <QFileInfo>

namespace trekora::screen {

QImage rotated(const QImage& picture, Rotation rotation) {
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    const int w = source.width();
    const int h = source.height();
    const bool quarter = rotation != Rotation::Half;
    QImage turned(quarter ? h : w, quarter ? w : h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (rotation) {
            case Rotation::Right90:
                // For a 2-wide, 3-high picture, pixel (0,0) moves to (2,0), the top right, which
                // is a clockwise turn.
                turned.setPixel(h - 1 - y, x, row[x]);
                break;
            case Rotation::Left90:
                // Pixel (0,0) moves to (0, w-1), the bottom left, which is a counter-clockwise
                // turn.
                turned.setPixel(y, w - 1 - x, row[x]);
                break;
            case Rotation::Half:
                turned.setPixel(w - 1 - x, h - 1 - y, row[x]);
                break;
            }
        }
    }
    return turned;
}

QImage enlarged(const QImage& picture, int factor) {
    if (factor <= 1 || picture.isNull())
        return picture.convertToFormat(QImage::Format_RGB32);
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    QImage big(source.width() * factor, source.height() * factor, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y) {
        // Each output pixel copies its source pixel by integer division. With factor 3, output row
        // 7 reads source row 2.
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y / factor));
        auto* out = reinterpret_cast<QRgb*>(big.scanLine(y));
        for (int x = 0; x < big.width(); ++x)
            out[x] = in[x / factor];
    }
    return big;
}

int sizeFactor(int checkedIndex) {
    // For example, -1 gives 3, 0 gives 1 and 2 gives 3.
    return checkedIndex >= 0 && checkedIndex <= 2 ? checkedIndex + 1 : 3;
}

int sizeIndexFromSetting(const QString& value) {
    bool ok = false;
    const int index = value.trimmed().toInt(&ok);
    // Text that is not a number, or a number outside 0…2 such as "5", falls back to 2.
    return ok && index >= 0 && index <= 2 ? index : 2;
}

int intervalSeconds(int index) {
    // Entries 1…4 give 15, 30, 45 or 60 seconds. Any other index gives 0.
    return index >= 1 && index <= 4 ? index * 15 : 0;
}

const char* imageFormatOf(const QString& path) {
    // The suffix is compared without regard to case, so "a.PNG" gives PNG. A file with no suffix
    // gives BMP.
    return QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 ? "PNG"
                                                                                            : "BMP";
}

} // namespace trekora::screen
