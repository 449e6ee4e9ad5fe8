#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// EXIF of photographs through exiv2: the recording time, and GPS position
// tags written into copies.
namespace trekora::tools {

struct ImageTimeRead {
    QString text;  // "2005:07:04 09:05:03", with ".fraction" and "+02:00" when the file has them
    QString error; // why no time could be read; empty when `text` is set
    bool ok() const { return error.isEmpty(); }
};

// Reads DateTimeOriginal (with SubSecTimeOriginal and OffsetTimeOriginal
// when present) from a JPEG, TIFF, PNG, WebP or camera raw file. A file
// without the tag, unreadable or of another kind gives an error text.
ImageTimeRead ReadImageTime(const QString& path);

// What is written into a photo's GPS tags.
struct GeoTag {
    double latitude = 0;                    // WGS 84 degrees
    double longitude = 0;                   // WGS 84 degrees
    std::optional<double> altitude;         // metres above sea level
    std::optional<std::int64_t> utcSeconds; // the fix's UTC moment (seconds since 1970)
};

// Copies `source` to `destination` and writes the GPS tags (version,
// latitude, longitude, altitude, date and time stamps, map datum "WGS-84")
// into the copy. The copy is made beside the destination under a private
// name and renamed over it only when complete; the source is never opened
// for writing. Returns an empty text, or why it failed.
QString WriteGeotagCopy(const QString& source, const QString& destination, const GeoTag& tag);

} // namespace trekora::tools
