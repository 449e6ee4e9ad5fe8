#pragma once

#include "sim/ScreenCanvas.h"
#include "sim/SimData.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>
#include <QString>
#include <optional>

namespace trekora::sim {

// The screen of the simulated unit: its size and colour depth (1, 2, 4, 8
// or 16 bits per pixel), and whether the unit sends its picture turned
// upside down, as units of product 129 do.
struct ScreenFormat {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool turned = false;

    bool valid() const;
};

// "WIDTHxHEIGHTxBITS", e.g. "240x320x16"; nothing for anything else.
std::optional<ScreenFormat> screenFormatFromText(const QString& text);
// The screen of a product id; units the table does not know have the
// default screen (160×288, four greys).
ScreenFormat screenFormatOfProduct(std::int16_t productId);
// The product ids with a screen of their own, for the usage text.
QString screenProductsText();

// The colour an ink shows in on a screen of this depth.
QRgb inkColour(Ink ink, int bitsPerPixel);

// The unit's map page drawn from its memory: the track log, routes and
// waypoints fitted into the map, the unit's position, a grid, a north arrow,
// a scale bar, and the status and position bars.
ScreenCanvas drawMapPage(const SimData& data, int width, int height);

// The picture as the unit shows it, each ink in its colour.
QImage screenPicture(const ScreenCanvas& canvas, int bitsPerPixel);

// The data of the screen packets (kind 69) that carry the page: the header,
// the colour table (one colour a packet; none at 2 bits per pixel) and the
// pixel rows bottom-up, padded to 4 bytes, in chunks of at most 128 bytes.
QList<QByteArray> screenPackets(const ScreenCanvas& canvas, const ScreenFormat& format);

} // namespace trekora::sim
