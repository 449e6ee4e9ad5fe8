#pragma once

#include "tools/HotlinkTime.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace trekora {
class DataGrid;
class GpsTable;
} // namespace trekora

// Linking photographs to GPS records: by time (the image taken closest to
// the record's time, corrected by the camera's clock offset, within a
// threshold) or by order (the n-th image to the n-th record).
namespace trekora::tools {

// One row of the image table, in table order.
struct ImageEntry {
    QString fileName; // without folder
    QString dateText; // the recording time as the table shows it
};

// The images' times, sorted once, so each record finds its image by a
// binary search instead of a scan of every image.
class ImageTimeIndex {
public:
    // `calibration`: image clock minus GPS clock, seconds.
    ImageTimeIndex(const std::vector<ImageEntry>& images, std::int64_t calibration);

    // The table index of the image whose |image time - record time -
    // calibration| is smallest (the earlier row on equal distances),
    // provided that distance is below `threshold` seconds or the threshold
    // is 0; nothing otherwise. Images without a readable time never match.
    std::optional<int> findBest(const TimeStamp& record, std::int64_t threshold) const;

    // The same distance, for one image; nothing when it has no time.
    std::optional<std::int64_t> distance(int image, const TimeStamp& record) const;

private:
    struct Key {
        std::int64_t seconds; // image time minus calibration
        int index;            // table order
        auto operator<=>(const Key&) const = default;
    };
    struct Nearest {
        std::int64_t distance;
        int index;
    };
    static std::optional<Nearest> nearest(const std::vector<Key>& keys, std::int64_t target);

    std::int64_t m_calibration;
    std::vector<std::optional<TimeStamp>> m_times; // per image, table order
    std::vector<Key> m_byClock;                    // every dated image, by clock reading
    std::vector<Key> m_zonedByUtc;                 // images whose offset is known, by UTC
    std::vector<Key> m_unzonedByClock;             // the others, by clock reading
};

enum class MatchMode { BestDate, NonDate };

struct MatchOptions {
    MatchMode mode = MatchMode::BestDate;
    std::int64_t threshold = 3600; // seconds, 0 = no limit
    std::int64_t calibration = 0;  // seconds, image minus GPS
    QString folder;                // where the images are
};

struct MatchOutcome {
    bool hasFilenameColumn = true;
    int linked = 0;     // records whose filename cell was written
    int undated = 0;    // records whose time text is not a date (best date match)
    int outOfRange = 0; // records with no image within the threshold
};

// The time text of a record: `comment` for waypoint and route tables,
// `date` + " " + `time` for real-time tables, `time` for the others.
// Nothing when the table lacks the column.
std::optional<QString> RecordTimeText(const GpsTable& table, int row);

// The full path the `filename` cell gets for an image of the folder.
QString ImagePath(const QString& folder, const QString& fileName);

// Writes the `filename` cells of every record of the table; cells of
// records without an image keep their value.
MatchOutcome MatchImages(GpsTable& table, const std::vector<ImageEntry>& images,
                         const MatchOptions& options);

// Image path (compared without regard to case) → the idents of the records
// linked to it, joined with "," in table order.
using LinkIndex = QHash<QString, QString>;
LinkIndex BuildLinkIndex(const GpsTable& table);
// The GPSMatch text of an image of the folder.
QString GpsMatchText(const LinkIndex& index, const QString& folder, const QString& fileName);

} // namespace trekora::tools
