/*
 * Builds the rows of the image table from one folder. ListImageFolder lists the files matching one
 * file-type pattern in name order and asks each for its recording time, from the given time reader
 * or, when none is given, from ReadImageTime. A file whose time cannot be read still becomes a
 * row, with an empty date, and is counted in the FolderListing. UnreadableSummary then turns that
 * count and the first failure into one status line.
 */
#include "tools/ImageFolder.h"

#include "tools/ImageExif.h"

#include <QDir>

namespace trekora::tools {

QStringList ImageFileTypes() {
    return {QStringLiteral("*.bmp"),  QStringLiteral("*.gif"), QStringLiteral("*.jpg"),
            QStringLiteral("*.tif"),  QStringLiteral("*.wmf"), QStringLiteral("*.jpeg"),
            QStringLiteral("*.tiff"), QStringLiteral("*.png"), QStringLiteral("*.webp"),
            QStringLiteral("*.dng"),  QStringLiteral("*.cr2"), QStringLiteral("*.nef"),
            QStringLiteral("*.arw"),  QStringLiteral("*.orf"), QStringLiteral("*.rw2"),
            QStringLiteral("*.pef")};
}

FolderListing ListImageFolder(const QString& folder, const QString& pattern,
                              const TimeReader& reader) {
    FolderListing out;
    const QDir dir(folder);
    // Only regular, readable files are listed, hidden ones included, sorted by name. The pattern
    // is a single name filter, so "*.jpg" alone never matches a ".jpeg" file.
    const QStringList names =
        dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::Readable, QDir::Name);
    out.images.reserve(size_t(names.size()));
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        QString error;
        QString date;
        if (reader) {
            date = reader(path, &error);
        } else {
            const ImageTimeRead read = ReadImageTime(path);
            date = read.text;
            error = read.error;
        }
        if (date.isEmpty()) {
            // The post-increment tests the count before it rises, so only the first unreadable
            // file's name and reason are kept. The file is still listed below with its empty date.
            if (out.unreadable++ == 0)
                out.firstUnreadable = name + QStringLiteral(": ") + error;
        }
        out.images.push_back({name, date});
    }
    return out;
}

QString UnreadableSummary(const FolderListing& listing) {
    if (listing.unreadable == 0)
        return {};
    if (listing.unreadable == 1)
        return QStringLiteral("1 image has no recording time (") + listing.firstUnreadable +
               QStringLiteral(")");
    // With 3 unreadable files the line reads "3 images have no recording time (first: a.jpg:
    // <reason>)".
    return QStringLiteral("%1 images have no recording time (first: %2)")
        .arg(listing.unreadable)
        .arg(listing.firstUnreadable);
}

} // namespace trekora::tools
