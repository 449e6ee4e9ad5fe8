/*
 * Draws a receiver's map page from SimData onto a ScreenCanvas of inks, then turns that canvas
 * into what a screen of a given depth shows: a QImage, or the packet list a unit sends for a
 * screenshot. drawMapPage() fits the track log, or failing that the routes and waypoints, between
 * a status bar and a position bar using a flat latitude/longitude projection. It layers grid,
 * routes, tracks, waypoints, arrows and bars in that order, each covering what came before.
 * pixelValue(), palette() and inkColour() share one ink-to-pixel mapping per depth, so the image
 * and the packets agree. Product IDs pick a screen format from a fixed table.
 */
#include "sim/ScreenPainter.h"

#include "gps/protocol/ByteIO.h"

#include <QLine>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>

namespace trekora::sim {

namespace {

// Pixel bytes per data packet.
constexpr int kChunk = 128;
constexpr double kMetresPerDegree = 111320.0;
// Grid lines fall every 32 pixels, starting 16 pixels in.
constexpr int kGridStep = 32;

struct ProductScreen {
    std::int16_t productId;
    ScreenFormat format;
};

// The simulator's units and their screens.
constexpr ProductScreen kProducts[] = {
    {73, {64, 100, 1, false}},    // monochrome
    {411, {160, 288, 2, false}},  // eTrex Legend: four greys
    {129, {160, 240, 2, true}},   // four greys, picture sent upside down
    {155, {160, 240, 4, false}},  // 16 colours
    {291, {160, 240, 8, false}},  // 256 colours
    {695, {240, 320, 16, false}}, // 65,536 colours
};

// Full colour of each ink (screens of 4 bits and more).
constexpr QRgb kColours[] = {
    0xFFF4EED8, // Paper
    0xFFC8D2DC, // Grid
    0xFFD02020, // Track
    0xFFB020B0, // Route
    0xFF1040A0, // Waypoint
    0xFF000000, // Position
    0xFF203060, // Bar
    0xFFFFFFFF, // BarText
};
// Ink values index these tables, so each needs exactly one entry per ink.
static_assert(std::size(kColours) == size_t(Ink::Count));

// Palette index of each ink on the greyscale screens.
constexpr quint8 kMono[] = {0, 0, 1, 1, 1, 1, 1, 0};
// At 2 bits, index 0 is white and 3 black in kGreys. Paper and bar text are white, the grid light
// grey, track and route mid grey, and waypoints, position and bars black. At 1 bit the grid takes
// the paper's value and does not show.
constexpr quint8 kGrey4[] = {0, 1, 2, 2, 3, 3, 3, 0};
const QRgb kGreys[4] = {qRgb(255, 255, 255), qRgb(192, 192, 192), qRgb(128, 128, 128),
                        qRgb(0, 0, 0)};

// Keeps the top 5, 6 and 5 bits of red, green and blue: 0xD02020 gives (26 << 11) | (8 << 5) | 4 =
// 0xD104.
quint16 rgb565(QRgb c) {
    return static_cast<quint16>(((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3));
}

// Widens each field back to 8 bits by repeating its top bits in the gap, so 31 gives 255 and red
// 26 gives 214.
QRgb fromRgb565(quint16 v) {
    const int r = (v >> 11) & 0x1F;
    const int g = (v >> 5) & 0x3F;
    const int b = v & 0x1F;
    return qRgb((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

// The pixel value an ink has on a screen of this depth.
quint32 pixelValue(Ink ink, int bits) {
    const auto i = size_t(ink);
    switch (bits) {
    case 1:
        return kMono[i];
    case 2:
        return kGrey4[i];
    case 16:
        return rgb565(kColours[i]);
    // At 4 and 8 bits the value is the ink's own number, which palette() maps to its full colour.
    default:
        return quint32(i);
    }
}

// The colour table a screen of this depth sends (empty at 2 and 16 bits).
QList<QRgb> palette(int bits) {
    // 2-bit and 16-bit screens send no colour table, and 1 bit sends white and black.
    if (bits == 2 || bits == 16)
        return {};
    if (bits == 1)
        return {kGreys[0], kGreys[3]};
    // At 4 and 8 bits, the first eight entries are the ink colours and the rest a ramp from white
    // to black by index. At 4 bits, entry 8 is 255 - 8·255/15 = 119 grey.
    QList<QRgb> table(1 << bits);
    for (qsizetype i = 0; i < table.size(); ++i) {
        const int grey = int(255 - i * 255 / (table.size() - 1));
        table[i] = i < qsizetype(std::size(kColours)) ? kColours[i] : qRgb(grey, grey, grey);
    }
    return table;
}

QString degreesMinutes(double value, QChar positive, QChar negative, int degreeDigits) {
    const double a = std::abs(value);
    int degrees = int(a);
    double minutes = (a - degrees) * 60.0;
    // With three decimals of minutes, 59.9995 and above would print as 60.000, so it is carried
    // into the degrees. 37.7447 gives N37°44.682'.
    if (minutes >= 59.9995) {
        ++degrees;
        minutes = 0;
    }
    return QStringLiteral("%1%2\u00B0%3'")
        .arg(value < 0 ? negative : positive)
        .arg(degrees, degreeDigits, 10, QLatin1Char('0'))
        .arg(minutes, 6, 'f', 3, QLatin1Char('0'));
}

// A round length (1, 2 or 5 times a power of ten) of at most `metres`.
double roundLength(double metres) {
    // Takes the largest power of ten not above `metres`, then the largest of 5, 2 or 1 times it
    // that still fits, so 730 gives 500. Below 1 m no step fits and 1 is returned.
    const double power = std::pow(10.0, std::floor(std::log10(std::max(metres, 1.0))));
    for (double step : {5.0, 2.0, 1.0})
        if (step * power <= metres)
            return step * power;
    return power;
}

QString lengthText(double metres) {
    // arg() of a double uses its shortest form, so 500 gives "500M" and 2000 gives "2KM".
    return metres >= 1000 ? QStringLiteral("%1KM").arg(metres / 1000.0)
                          : QStringLiteral("%1M").arg(metres);
}

struct MapFit {
    // lon0 and lat0 are the centre, drawn at the map's middle. cosLat shrinks longitude so that
    // east and north share one scale.
    double lon0 = 0, lat0 = 0, cosLat = 1, scale = 1; // pixels per projected degree
    int left = 0, top = 0, width = 0, height = 0;

    // Canvas y grows downwards, so latitude is subtracted.
    QPointF exact(double lat, double lon) const {
        return {left + width / 2.0 + (lon - lon0) * cosLat * scale,
                top + height / 2.0 - (lat - lat0) * scale};
    }
    // Points far off the map are held at a distance that still fits an int.
    QPoint at(double lat, double lon) const {
        const QPointF p = exact(lat, lon);
        constexpr double kFar = 1e6;
        return {int(std::lround(std::clamp(p.x(), -kFar, kFar))),
                int(std::lround(std::clamp(p.y(), -kFar, kFar)))};
    }
};

// The part of the segment a-b inside `box` (Liang-Barsky); nothing when it
// misses the box.
std::optional<QLine> clipped(QPointF a, QPointF b, const QRectF& box) {
    // t0 and t1 bound the visible part as fractions of the way from a to b, and each box edge
    // narrows them.
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(),
                        box.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to this edge is kept whole if inside it and dropped if outside.
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    // An empty range means the segment misses the box.
    if (t0 > t1)
        return std::nullopt;
    auto point = [&](double t) {
        return QPoint(int(std::lround(a.x() + t * dx)), int(std::lround(a.y() + t * dy)));
    };
    return QLine(point(t0), point(t1));
}

void drawSegment(ScreenCanvas& page, const MapFit& fit, QPointF a, QPointF b, Ink ink,
                 int thickness) {
    // Segments are clipped to the map area plus two pixels before drawing, so far-off points never
    // reach the canvas's line routine. What spills into the bars is painted over when the bars are
    // drawn later.
    const QRectF box(fit.left - 2, fit.top - 2, fit.width + 4, fit.height + 4);
    if (const auto line = clipped(a, b, box))
        page.line(line->x1(), line->y1(), line->x2(), line->y2(), ink, thickness);
}

MapFit fitMap(const QList<QPointF>& lonLat, int left, int top, int width, int height) {
    // With no points, the fit keeps centre 0,0 and one pixel per degree.
    MapFit fit{0, 0, 1, 1, left, top, width, height};
    if (lonLat.isEmpty())
        return fit;
    double minLon = lonLat[0].x(), maxLon = minLon, minLat = lonLat[0].y(), maxLat = minLat;
    for (const QPointF& p : lonLat) {
        minLon = std::min(minLon, p.x());
        maxLon = std::max(maxLon, p.x());
        minLat = std::min(minLat, p.y());
        maxLat = std::max(maxLat, p.y());
    }
    fit.lon0 = (minLon + maxLon) / 2;
    fit.lat0 = (minLat + maxLat) / 2;
    // Held at 0.01 or more so that longitude spans near the poles stay finite.
    fit.cosLat = std::max(0.01, std::cos(fit.lat0 * M_PI / 180.0));
    // Spans are held at 0.002° (about 220 m) or more, so a single point or a tiny track still gets
    // a finite scale.
    const double spanX = std::max((maxLon - minLon) * fit.cosLat, 0.002);
    const double spanY = std::max(maxLat - minLat, 0.002);
    constexpr int kMargin = 12;
    // The smaller of the two scales fits both spans inside a 12-pixel margin, and at least 8
    // pixels are used even on a tiny map. For example, width 160 with an east span of 0.005° gives
    // (160 - 24) / 0.005 = 27200 pixels per degree.
    fit.scale = std::min(std::max(width - 2 * kMargin, 8) / spanX,
                         std::max(height - 2 * kMargin, 8) / spanY);
    return fit;
}

// What the map is zoomed to: the track log, as a unit shows the way walked;
// the routes and waypoints when there is no track.
QList<QPointF> pointsToShow(const SimData& data) {
    // Each point holds longitude in x and latitude in y.
    QList<QPointF> points;
    for (const SimTrack& t : data.tracks)
        for (const TrackRecord& p : t.points)
            points.append({p.longitude, p.latitude});
    if (!points.isEmpty())
        return points;
    for (const SimRoute& r : data.routes)
        for (const WaypointRecord& w : r.points)
            points.append({w.longitude, w.latitude});
    for (const WaypointRecord& w : data.waypoints)
        points.append({w.longitude, w.latitude});
    return points;
}

// Waypoint symbols, and their names where they do not run into another name.
void drawWaypoints(ScreenCanvas& page, const SimData& data, const MapFit& fit) {
    QList<QRect> labels;
    const QRect map(fit.left, fit.top, fit.width, fit.height);
    for (const WaypointRecord& w : data.waypoints) {
        const QPoint p = fit.at(w.latitude, w.longitude);
        if (!map.contains(p))
            continue;
        page.frame(p.x() - 2, p.y() - 2, 5, 5, Ink::Waypoint);
        page.set(p.x(), p.y(), Ink::Waypoint);
        // Names are cut to eight characters. A label is drawn only if it stays inside the map and
        // keeps two pixels sideways and one vertically from every label drawn before, so earlier
        // waypoints win.
        const QString name = w.ident.left(8);
        const QRect label(p.x() + 5, p.y() - 3, ScreenCanvas::textWidth(name),
                          ScreenCanvas::kGlyphHeight);
        const bool clear = std::none_of(labels.begin(), labels.end(), [&](const QRect& r) {
            return r.adjusted(-2, -1, 2, 1).intersects(label);
        });
        if (clear && map.contains(label)) {
            page.text(label.x(), label.y(), name, Ink::Waypoint);
            labels.append(label);
        }
    }
}

void drawStatusBar(ScreenCanvas& page, int barHeight) {
    const int w = page.width();
    page.fill(0, 0, w, barHeight, Ink::Bar);
    page.text(2, 2, QStringLiteral("MAP"), Ink::BarText);
    // Satellite signal bars and the fix.
    int x = w - 2 - 5 * 3;
    // Five bars, 2 pixels wide on a 3-pixel pitch with heights 2 to 6, stand two pixels above the
    // bar's bottom. They and "3D" are drawn the same whatever the data holds.
    for (int i = 0; i < 5; ++i, x += 3)
        page.fill(x, barHeight - 2 - (2 + i), 2, 2 + i, Ink::BarText);
    page.text(w - 2 - 5 * 3 - 4 - ScreenCanvas::textWidth(QStringLiteral("3D")), 2,
              QStringLiteral("3D"), Ink::BarText);
}

void drawPositionBar(ScreenCanvas& page, int barHeight, const QPointF& here) {
    const int top = page.height() - barHeight;
    page.fill(0, top, page.width(), barHeight, Ink::Bar);
    page.text(2, top + 2,
              degreesMinutes(here.y(), QLatin1Char('N'), QLatin1Char('S'), 2) + QLatin1Char(' ') +
                  degreesMinutes(here.x(), QLatin1Char('E'), QLatin1Char('W'), 3),
              Ink::BarText);
}

void drawScaleBar(ScreenCanvas& page, const MapFit& fit) {
    // fit.scale is pixels per degree of latitude, so this gives metres per pixel; at 100000 pixels
    // per degree that is about 1.11 m.
    const double metresPerPixel = kMetresPerDegree / fit.scale;
    // Aims at a quarter of the map width. At that scale, 160 pixels gives 44.5 m, rounded down to
    // 20 m and drawn 18 pixels long.
    const double metres = roundLength(metresPerPixel * fit.width / 4);
    const int length = std::max(2, int(std::lround(metres / metresPerPixel)));
    const int x = fit.left + 4;
    const int y = fit.top + fit.height - 5;
    page.line(x, y, x + length, y, Ink::Waypoint);
    page.line(x, y - 3, x, y, Ink::Waypoint);
    page.line(x + length, y - 3, x + length, y, Ink::Waypoint);
    page.text(x + length + 3, y - ScreenCanvas::kGlyphHeight + 1, lengthText(metres),
              Ink::Waypoint);
}

} // namespace

bool ScreenFormat::valid() const {
    const bool depth = bitsPerPixel == 1 || bitsPerPixel == 2 || bitsPerPixel == 4 ||
                       bitsPerPixel == 8 || bitsPerPixel == 16;
    return depth && width >= 16 && height >= 16 && width <= 1024 && height <= 1024;
}

std::optional<ScreenFormat> screenFormatFromText(const QString& text) {
    // Width x height x bits, with up to four digits for each size and two for the depth, matched
    // after trimming and lower-casing. A parsed format is never marked turned.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,4})x(\\d{1,4})x(\\d{1,2})$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed().toLower());
    if (!m.hasMatch())
        return std::nullopt;
    ScreenFormat format{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), false};
    if (!format.valid())
        return std::nullopt;
    return format;
}

ScreenFormat screenFormatOfProduct(std::int16_t productId) {
    for (const ProductScreen& p : kProducts)
        if (p.productId == productId)
            return p.format;
    // Unknown products get the 160x288 four-grey screen.
    return ScreenFormat{160, 288, 2, false};
}

QString screenProductsText() {
    QStringList items;
    for (const ProductScreen& p : kProducts)
        items << QStringLiteral("%1: %2x%3, %4 bit%5%6")
                     .arg(p.productId)
                     .arg(p.format.width)
                     .arg(p.format.height)
                     .arg(p.format.bitsPerPixel)
                     .arg(p.format.bitsPerPixel == 1 ? QString() : QStringLiteral("s"))
                     .arg(p.format.turned ? QStringLiteral(", sent upside down") : QString());
    return items.join(QStringLiteral("; "));
}

QRgb inkColour(Ink ink, int bitsPerPixel) {
    const quint32 value = pixelValue(ink, bitsPerPixel);
    // At 2 bits there is no colour table, so the grey is looked up directly. At 16 bits the packed
    // value is decoded, so the image shows its rounding.
    if (bitsPerPixel == 2)
        return kGreys[value & 3];
    if (bitsPerPixel == 16)
        return fromRgb565(static_cast<quint16>(value));
    // Values outside the table show as black.
    return palette(bitsPerPixel).value(value, qRgb(0, 0, 0));
}

ScreenCanvas drawMapPage(const SimData& data, int width, int height) {
    ScreenCanvas page(width, height, Ink::Paper);
    // Bars are glyph height plus two pixels above and below, 11 pixels, at the top and bottom; the
    // map fills the rest.
    const int barHeight = ScreenCanvas::kGlyphHeight + 4;
    const int mapTop = barHeight;
    const int mapHeight = height - 2 * barHeight;
    const QList<QPointF> points = pointsToShow(data);
    const MapFit fit = fitMap(points, 0, mapTop, width, mapHeight);

    for (int x = kGridStep / 2; x < width; x += kGridStep)
        page.dotted(x, mapTop, x, mapTop + mapHeight - 1, Ink::Grid);
    for (int y = mapTop + kGridStep / 2; y < mapTop + mapHeight; y += kGridStep)
        page.dotted(0, y, width - 1, y, Ink::Grid);

    for (const SimRoute& r : data.routes)
        for (qsizetype i = 1; i < r.points.size(); ++i) {
            drawSegment(page, fit, fit.exact(r.points[i - 1].latitude, r.points[i - 1].longitude),
                        fit.exact(r.points[i].latitude, r.points[i].longitude), Ink::Route, 1);
        }
    for (const SimTrack& t : data.tracks)
        for (qsizetype i = 1; i < t.points.size(); ++i) {
            // A point that starts a new segment is not joined to the point before it.
            if (t.points[i].new_segment)
                continue;
            drawSegment(page, fit, fit.exact(t.points[i - 1].latitude, t.points[i - 1].longitude),
                        fit.exact(t.points[i].latitude, t.points[i].longitude), Ink::Track, 2);
        }
    drawWaypoints(page, data, fit);

    // The position is the first point of the first track, else the first waypoint, else 0,0. It is
    // drawn as an arrow only when there are points to fit, but the position bar always prints it.
    QPointF here;
    if (!data.tracks.isEmpty() && !data.tracks.first().points.isEmpty())
        here = {data.tracks.first().points.first().longitude,
                data.tracks.first().points.first().latitude};
    else if (!data.waypoints.isEmpty())
        here = {data.waypoints.first().longitude, data.waypoints.first().latitude};
    if (!points.isEmpty()) {
        const QPoint p = fit.at(here.y(), here.x());
        page.arrow(p.x(), p.y(), Ink::Position);
        drawScaleBar(page, fit);
    } else {
        page.text(4, mapTop + 4, QStringLiteral("NO DATA"), Ink::Waypoint);
    }
    // North arrow in the map's top right corner.
    page.arrow(width - 8, mapTop + 7, Ink::Position);
    page.text(width - 10, mapTop + 13, QStringLiteral("N"), Ink::Position);

    // The bars come last so they cover whatever the map drew past its edges.
    drawStatusBar(page, barHeight);
    drawPositionBar(page, barHeight, here);
    return page;
}

QImage screenPicture(const ScreenCanvas& canvas, int bitsPerPixel) {
    QImage picture(canvas.width(), canvas.height(), QImage::Format_RGB32);
    // One colour per ink, worked out once rather than once per pixel.
    QRgb colours[size_t(Ink::Count)];
    for (size_t i = 0; i < size_t(Ink::Count); ++i)
        colours[i] = inkColour(Ink(i), bitsPerPixel);
    for (int y = 0; y < canvas.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            row[x] = colours[size_t(canvas.at(x, y))];
    }
    return picture;
}

QList<QByteArray> screenPackets(const ScreenCanvas& canvas, const ScreenFormat& format) {
    const int bits = format.bitsPerPixel;
    const int w = canvas.width();
    const int h = canvas.height();
    // Rows are padded to whole 32-bit words: 160 pixels at 2 bits is 320 bits, which is 10 words
    // or 40 bytes.
    const int bytesPerRow = (w * bits + 31) / 32 * 4;
    QList<QByteArray> packets;

    QByteArray header;
    // The first packet holds two zero words, then row length, depth, width and height, then twelve
    // zero bytes.
    gps::ByteWriter hw(header);
    hw.u32(0);
    hw.u32(0);
    hw.u32(quint32(bytesPerRow));
    hw.u32(quint32(bits));
    hw.u32(quint32(w));
    hw.u32(quint32(h));
    hw.raw(QByteArray(12, '\0'));
    packets.append(header);

    const QList<QRgb> table = palette(bits);
    for (qsizetype i = 0; i < table.size(); ++i) {
        QByteArray colour;
        gps::ByteWriter cw(colour);
        // Each colour packet holds 2, the index, then the red, green and blue bytes.
        cw.u32(2);
        cw.u32(quint32(i));
        cw.u8(quint8(qRed(table[i])));
        cw.u8(quint8(qGreen(table[i])));
        cw.u8(quint8(qBlue(table[i])));
        packets.append(colour);
    }

    // Rows bottom-up; within a byte the leftmost pixel takes the lowest bits.
    QByteArray pixels(qsizetype(bytesPerRow) * h, '\0');
    for (int r = 0; r < h; ++r) {
        // Data row r is canvas row h-1-r, so the bottom row is sent first.
        const int y = h - 1 - r;
        auto* row = reinterpret_cast<quint8*>(pixels.data()) + qsizetype(r) * bytesPerRow;
        for (int x = 0; x < w; ++x) {
            // A turned screen is sent rotated half a turn. Each pixel comes from the opposite
            // corner, which puts the canvas's top row first and mirrors it left to right.
            const Ink ink = format.turned ? canvas.at(w - 1 - x, h - 1 - y) : canvas.at(x, y);
            const quint32 value = pixelValue(ink, bits);
            if (bits == 16) {
                // 16-bit values go low byte first.
                row[x * 2] = quint8(value);
                row[x * 2 + 1] = quint8(value >> 8);
            } else if (bits == 8) {
                row[x] = quint8(value);
            } else {
                // Pixels narrower than a byte are ORed into the zeroed buffer. At 2 bits, pixel 5
                // starts at bit 10, which is byte 1 shifted by 2.
                const int bit = x * bits;
                row[bit / 8] |= quint8(value << (bit % 8));
            }
        }
    }
    // Pixel data goes in packets of 1, the byte offset, then up to 128 bytes. For example, 40
    // bytes by 288 rows is 11520 bytes, or 90 packets.
    for (qsizetype offset = 0; offset < pixels.size(); offset += kChunk) {
        QByteArray chunk;
        gps::ByteWriter cw(chunk);
        cw.u32(1);
        cw.u32(quint32(offset));
        cw.raw(pixels.mid(offset, kChunk));
        packets.append(chunk);
    }
    return packets;
}

} // namespace trekora::sim
