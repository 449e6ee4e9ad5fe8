#pragma once

#include <QString>
#include <QtGlobal>

namespace trekora::hosts {

enum class Partner { ArcView, Landview, ArcExplorer };

// Whether a text waits for the partner to take it. The live position stream
// is posted: in order, but a slow or hung partner never holds up tracking.
enum class Delivery { Confirmed, Posted };

// The channel the bridges reach their partners through. The bridges decide
// what to say; the channel only carries the texts, in the order given.
class PartnerChannel {
public:
    virtual ~PartnerChannel() = default;
    // Whether the partner is there to answer: false only when nobody holds
    // its name.
    virtual bool present(Partner partner) = 0;
    // ArcView: runs a command text. False when the text was not taken (or,
    // posted, could not be sent).
    virtual bool execute(const QString& command, Delivery delivery = Delivery::Confirmed) = 0;
    // Landview: puts `text` into its item `item`. False when not taken.
    virtual bool poke(const QString& item, const QString& text,
                      Delivery delivery = Delivery::Confirmed) = 0;
    // ArcExplorer: adds the layer at `path`. False when not taken.
    virtual bool addLayer(const QString& path, qint16 flags) = 0;
};

} // namespace trekora::hosts
