#pragma once

#include <QString>

namespace trekora::hosts {

// The folder the program shares files with its desktop partners:
// $XDG_RUNTIME_DIR/trekora, private to the user (mode 0700). Without a
// runtime directory, the one Qt finds or makes for the user (also private).
// Never a world-writable folder: a folder there that is not ours, or that
// others may enter, is not used.
class ExchangeFolder {
public:
    // The folder, created on first use; empty when no private folder can be had.
    static QString path();
    // path() with a trailing "/", as the bridges build file names on it.
    static QString withSeparator();
    // Makes (or checks) `folder` as a private folder: it exists, is a
    // directory owned by this user and, afterwards, has mode 0700.
    static bool makePrivate(const QString& folder);
};

} // namespace trekora::hosts
