#pragma once

#include "tools/HotlinkMatch.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The image table's rows: the files of one folder that match a file type,
// with their recording times.
namespace trekora::tools {

// The file-type box: the classic types first, then what exiv2 also reads.
QStringList ImageFileTypes();
inline const QString kDefaultImageType = QStringLiteral("*.jpg");

struct FolderListing {
    std::vector<ImageEntry> images; // in name order
    int unreadable = 0;             // files without a readable recording time
    QString firstUnreadable;        // the first of them, with the reason
};

// Reads the time of one file (ReadImageTime, replaceable in tests).
using TimeReader = std::function<QString(const QString& path, QString* error)>;

// Lists `folder`'s files matching `pattern` (case ignored) by name. A file
// whose time cannot be read gets an empty date and is counted.
FolderListing ListImageFolder(const QString& folder, const QString& pattern,
                              const TimeReader& reader = {});

// The one status line that sums up unreadable files; empty when there are none.
QString UnreadableSummary(const FolderListing& listing);

} // namespace trekora::tools
