/*
 * Links GPS records to photos and maps photos back to their records. ImageTimeIndex parses every
 * image time once and keeps sorted key lists, so that MatchImages finds each record's nearest
 * image by binary search; in order mode MatchImages simply pairs rows. The matched path from
 * ImagePath is written into the filename column, which BuildLinkIndex later reads back into a
 * lowercase path to idents map that GpsMatchText queries.
 */
#include "tools/HotlinkMatch.h"

#include "table/FieldCatalogue.h"
#include "table/GpsTable.h"

#include <QDir>
#include <algorithm>
#include <climits>

namespace trekora::tools {

ImageTimeIndex::ImageTimeIndex(const std::vector<ImageEntry>& images, std::int64_t calibration)
    : m_calibration(calibration) {
    // m_times keeps an entry for every image, dated or not, so distance() can index it by table
    // position.
    m_times.reserve(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const std::optional<TimeStamp> t = ImageTime(images[i].dateText);
        m_times.push_back(t);
        if (!t)
            continue;
        const int index = int(i);
        // Subtracting the calibration moves image times onto the GPS clock: with calibration 120,
        // an image at 10:02:00 keys as 10:00:00.
        m_byClock.push_back({t->wall - calibration, index});
        // Every dated image is in m_byClock, and each is also in exactly one of the zoned and
        // unzoned lists.
        if (t->utcOffset)
            m_zonedByUtc.push_back({*t->utc() - calibration, index});
        else
            m_unzonedByClock.push_back({t->wall - calibration, index});
    }
    for (std::vector<Key>* keys : {&m_byClock, &m_zonedByUtc, &m_unzonedByClock})
        std::sort(keys->begin(), keys->end());
}

std::optional<ImageTimeIndex::Nearest> ImageTimeIndex::nearest(const std::vector<Key>& keys,
                                                               std::int64_t target) {
    if (keys.empty())
        return std::nullopt;
    // Keys sort by time, then table order: the first key of a run of equal
    // times is the earliest row among them.
    const auto above = std::lower_bound(keys.begin(), keys.end(), Key{target, INT_MIN});
    std::optional<Nearest> best;
    if (above != keys.end())
        best = Nearest{above->seconds - target, above->index};
    if (above != keys.begin()) {
        const std::int64_t below = std::prev(above)->seconds;
        // prev(above) is the last key below the target; searching for its time again steps back to
        // the first row of that run.
        const auto first = std::lower_bound(keys.begin(), above, Key{below, INT_MIN});
        const Nearest candidate{target - below, first->index};
        // Example: keys (100,3), (100,5), (130,1) and target 115 give 15 above with index 1 and 15
        // below with index 3; the tie goes to index 1.
        if (!best || candidate.distance < best->distance ||
            (candidate.distance == best->distance && candidate.index < best->index))
            best = candidate;
    }
    return best;
}

std::optional<int> ImageTimeIndex::findBest(const TimeStamp& record, std::int64_t threshold) const {
    std::optional<Nearest> best;
    auto consider = [&best](std::optional<Nearest> n) {
        if (n && (!best || n->distance < best->distance ||
                  (n->distance == best->distance && n->index < best->index)))
            best = n;
    };
    if (record.utcOffset) {
        // Images that know their offset compare as moments, the others as
        // clock readings.
        consider(nearest(m_zonedByUtc, *record.utc()));
        // Both searches feed one best, and ties across the two lists also go to the lower index.
        consider(nearest(m_unzonedByClock, record.wall));
    } else {
        consider(nearest(m_byClock, record.wall));
    }
    // The limit is strict: with threshold 3600, an image exactly one hour away is refused.
    if (!best || (threshold != 0 && best->distance >= threshold))
        return std::nullopt;
    return best->index;
}

std::optional<std::int64_t> ImageTimeIndex::distance(int image, const TimeStamp& record) const {
    if (image < 0 || size_t(image) >= m_times.size() || !m_times[size_t(image)])
        return std::nullopt;
    const TimeStamp& t = *m_times[size_t(image)];
    // SecondsBetween compares UTC only when both stamps carry an offset; the calibration is taken
    // off afterwards and the sign dropped.
    const std::int64_t d = SecondsBetween(t, record) - m_calibration;
    return d < 0 ? -d : d;
}

std::optional<QString> RecordTimeText(const GpsTable& table, int row) {
    const QString& type = table.currentRecordType();
    const DataGrid& grid = table.grid();
    auto cell = [&](const QString& name) -> std::optional<QString> {
        const int col = table.FindColumn(name);
        if (col < 0)
            return std::nullopt;
        return grid.text(row, col);
    };
    if (type == RecordType::Waypoint || type == RecordType::Route)
        return cell(QStringLiteral("comment"));
    if (type == RecordType::RealTime) {
        const std::optional<QString> date = cell(QStringLiteral("date"));
        const std::optional<QString> time = cell(QStringLiteral("time"));
        if (!date || !time)
            return std::nullopt;
        return *date + u' ' + *time;
    }
    // Any other record type falls through to the time column.
    return cell(QStringLiteral("time"));
}

QString ImagePath(const QString& folder, const QString& fileName) {
    return QDir(folder).filePath(fileName);
}

MatchOutcome MatchImages(GpsTable& table, const std::vector<ImageEntry>& images,
                         const MatchOptions& options) {
    MatchOutcome out;
    const int fileCol = table.FindColumn(QStringLiteral("filename"));
    if (fileCol < 0) {
        out.hasFilenameColumn = false;
        return out;
    }
    DataGrid& grid = table.grid();
    const int lastRow = grid.rows() - 1;
    // Both loops begin at row 1; in order mode, image r-1 goes to row r, and a skipped empty name
    // still uses up its row.
    if (options.mode == MatchMode::NonDate) {
        // The n-th image row to the n-th record; an empty image table has one
        // blank row, which links nothing.
        for (int r = 1; r <= lastRow && size_t(r) <= images.size(); ++r) {
            if (images[size_t(r - 1)].fileName.isEmpty())
                continue;
            grid.setText(r, fileCol, ImagePath(options.folder, images[size_t(r - 1)].fileName));
            ++out.linked;
        }
        grid.touch();
        return out;
    }
    const ImageTimeIndex index(images, options.calibration);
    for (int r = 1; r <= lastRow; ++r) {
        const std::optional<QString> text = RecordTimeText(table, r);
        const std::optional<TimeStamp> t = text ? RecordTime(*text) : std::nullopt;
        // A table with no time column counts its records as undated, like records whose text
        // parses to no date.
        if (!t) {
            ++out.undated;
            continue;
        }
        const std::optional<int> best = index.findBest(*t, options.threshold);
        if (!best) {
            ++out.outOfRange;
            continue;
        }
        grid.setText(r, fileCol, ImagePath(options.folder, images[size_t(*best)].fileName));
        ++out.linked;
    }
    grid.touch();
    return out;
}

LinkIndex BuildLinkIndex(const GpsTable& table) {
    LinkIndex index;
    const int fileCol = table.FindColumn(QStringLiteral("filename"));
    const int identCol = table.FindColumn(QStringLiteral("ident"));
    if (fileCol < 0)
        return index;
    const DataGrid& grid = table.grid();
    for (int r = 1; r < grid.rows(); ++r) {
        const QStringView path = grid.textView(r, fileCol);
        if (path.isEmpty())
            continue;
        const QString ident = identCol >= 0 ? grid.text(r, identCol) : QString();
        // GpsMatchText lower-cases its key the same way, so a cell written through ImagePath is
        // found whatever the case of the folder or name.
        const QString key = path.toString().toLower();
        auto it = index.find(key);
        if (it == index.end())
            index.insert(key, ident);
        else
            *it += u',' + ident;
    }
    return index;
}

QString GpsMatchText(const LinkIndex& index, const QString& folder, const QString& fileName) {
    if (fileName.isEmpty())
        return {};
    return index.value(ImagePath(folder, fileName).toLower());
}

} // namespace trekora::tools
