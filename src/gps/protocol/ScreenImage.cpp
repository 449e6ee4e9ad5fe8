/*
 * Rebuilds a screen image from packets whose data is a u32 section and a u32 offset followed by a
 * body. A header section checks the geometry and allocates a zeroed pixel buffer, discarding
 * earlier state; colour-table packets set one entry at the offset, pixel packets copy their body
 * into the buffer at the offset and count the bytes. Until a header has arrived, every known
 * section but the header is refused. image() converts the buffer to 32-bit RGB, using the colour
 * table for indexed depths and grey ramps for indexes it lacks.
 */
#include "gps/protocol/ScreenImage.h"

#include "gps/protocol/ByteIO.h"

namespace trekora::gps {

namespace {
constexpr quint32 kHeader = 0;
constexpr quint32 kPixels = 1;
constexpr quint32 kPalette = 2;
} // namespace

void ScreenImageAssembler::reset() {
    *this = ScreenImageAssembler();
}

bool ScreenImageAssembler::add(QByteArrayView data) {
    ByteReader r(data);
    const quint32 section = r.u32();
    const quint32 offset = r.u32();
    // Fails when the data is shorter than the 8 bytes of section and offset, which also keeps the
    // slice below in range.
    if (r.failed())
        return false;
    const QByteArrayView body = data.sliced(8);
    if (section == kHeader)
        return addHeader(body);
    if (!m_haveHeader)
        return false;
    if (section == kPalette) {
        if (offset >= 256 || body.size() < 3)
            return false;
        // The table grows to the offset plus one with black gaps: entry 5 arriving first gives six
        // entries, 0 to 4 black.
        if (m_palette.size() <= static_cast<qsizetype>(offset))
            m_palette.resize(offset + 1, qRgb(0, 0, 0));
        m_palette[offset] = qRgb(static_cast<quint8>(body[0]), static_cast<quint8>(body[1]),
                                 static_cast<quint8>(body[2]));
        return true;
    }
    if (section == kPixels) {
        // The subtraction avoids overflowing offset plus size; with a 100-byte buffer, offset 90
        // and a 12-byte body are refused.
        if (offset > static_cast<quint32>(m_pixels.size()) ||
            body.size() > m_pixels.size() - static_cast<qsizetype>(offset))
            return false;
        std::copy(body.begin(), body.end(), m_pixels.begin() + offset);
        // The count feeds percent() and complete().
        m_receivedBytes += body.size();
        return true;
    }
    return true; // sections we do not know are skipped
}

bool ScreenImageAssembler::addHeader(QByteArrayView data) {
    ByteReader r(data);
    const quint32 bytesPerRow = r.u32();
    const quint32 bitsPerPixel = r.u32();
    const quint32 width = r.u32();
    const quint32 height = r.u32();
    if (r.failed() || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return false;
    if (bitsPerPixel != 1 && bitsPerPixel != 2 && bitsPerPixel != 4 && bitsPerPixel != 8 &&
        bitsPerPixel != 16 && bitsPerPixel != 24)
        return false;
    // Each row must hold its pixels: width 160 at 2 bits needs at least 40 bytes. The caps keep
    // the buffer at most 4096 by 1024 bytes.
    if (bytesPerRow < (width * bitsPerPixel + 7) / 8 || bytesPerRow > kMaxSide * 4)
        return false;
    // The reset also empties the colour table, so a new header starts the whole image over.
    reset();
    m_haveHeader = true;
    m_bytesPerRow = bytesPerRow;
    m_bitsPerPixel = bitsPerPixel;
    m_width = width;
    m_height = height;
    m_pixels = QByteArray(static_cast<qsizetype>(bytesPerRow) * height, '\0');
    return true;
}

int ScreenImageAssembler::percent() const {
    if (!m_haveHeader || m_pixels.isEmpty())
        return 0;
    const qsizetype done = std::min(m_receivedBytes, m_pixels.size());
    // Integer division rounds down: 4095 of 8192 bytes gives 49.
    return static_cast<int>(done * 100 / m_pixels.size());
}

bool ScreenImageAssembler::complete() const {
    return m_haveHeader && m_receivedBytes >= m_pixels.size();
}

QRgb ScreenImageAssembler::colour(int index) const {
    if (index < m_palette.size())
        return m_palette[index];
    if (m_bitsPerPixel == 2) {
        static const QRgb greys[4] = {qRgb(255, 255, 255), qRgb(192, 192, 192), qRgb(128, 128, 128),
                                      qRgb(0, 0, 0)};
        return greys[index & 3];
    }
    const int levels = (1 << m_bitsPerPixel) - 1;
    // Index 0 is white and the highest index black; at 4 bits, levels is 15 and index 5 gives 255
    // - 85 = 170.
    const int grey = 255 - index * 255 / (levels ? levels : 1);
    return qRgb(grey, grey, grey);
}

QImage ScreenImageAssembler::image() const {
    if (!m_haveHeader)
        return {};
    QImage img(static_cast<int>(m_width), static_cast<int>(m_height), QImage::Format_RGB32);
    const auto* pixels = reinterpret_cast<const quint8*>(m_pixels.constData());
    for (quint32 y = 0; y < m_height; ++y) {
        // Stored rows run bottom-up, so output row 0 reads the last stored row.
        const quint8* row = pixels + static_cast<qsizetype>(m_height - 1 - y) * m_bytesPerRow;
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(static_cast<int>(y)));
        for (quint32 x = 0; x < m_width; ++x) {
            if (m_bitsPerPixel == 24) {
                const quint8* p = row + x * 3;
                out[x] = qRgb(p[2], p[1], p[0]);
                continue;
            }
            if (m_bitsPerPixel == 16) {
                // Little-endian 5-6-5 red, green, blue; each widened to 8 bits
                // by repeating its top bits, so full white stays white.
                const int v = row[x * 2] | (row[x * 2 + 1] << 8);
                const int r = (v >> 11) & 0x1F;
                const int g = (v >> 5) & 0x3F;
                const int b = v & 0x1F;
                // Full values stay full: r = 31 gives 248 | 7 = 255, g = 63 gives 252 | 3 = 255.
                out[x] = qRgb((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
                continue;
            }
            const quint32 bit = x * m_bitsPerPixel;
            const quint8 byte = row[bit / 8];
            // The leftmost pixel sits in the lowest bits of each byte.
            const int shift = static_cast<int>(bit % 8);
            // At 2 bits, x = 5 gives bit 10, so byte 1 shifted right by 2.
            const int index = (byte >> shift) & ((1 << m_bitsPerPixel) - 1);
            out[x] = colour(index);
        }
    }
    return img;
}

} // namespace trekora::gps
