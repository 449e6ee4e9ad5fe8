#pragma once

#include <QString>
#include <stdexcept>

namespace trekora::hosts {

// A failed map host call: the host's number and description, and the
// operation that failed. The bridge catches it and reports it in its
// procedure's own form ("Error #: " + number + " - " + description + ...).
class MapError : public std::runtime_error {
public:
    MapError(int number, QString description, QString source = QString())
        : std::runtime_error(description.toStdString()), m_number(number),
          m_description(std::move(description)), m_source(std::move(source)) {}

    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }

private:
    int m_number;
    QString m_description;
    QString m_source;
};

// Numbers the hosts use for their own failures, so that messages stay
// comparable between hosts.
namespace map_errors {
inline constexpr int kInvalidCall = 5;        // a call the map cannot make now
inline constexpr int kNoDocument = 91;        // no map document / object not set
inline constexpr int kNotFound = 1004;        // a named layer, field or element is missing
inline constexpr int kWorkspace = 1006;       // a workspace or feature class cannot be opened
inline constexpr int kWrite = 1008;           // writing features or fields failed
inline constexpr int kProjection = 1010;      // a geometry cannot be projected
inline constexpr int kHostUnavailable = 1012; // the host went away during the call
} // namespace map_errors

} // namespace trekora::hosts
