#pragma once

// Shipment tracking with the postal service's web interface: the address that
// asks it for a tracking number's history, opened in the desktop's browser.
// The user id and password of the service travel only inside that address.

#include "data/Context.h"
#include "platform/errors/ErrorManager.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace fillin {

inline constexpr const char* TrackingPath = "/ShippingAPITest.dll?API=TrackV2&XML=";

inline const QString NoTrackingServerText =
    QStringLiteral("Shipments cannot be tracked until the USPS server name is entered in the Company Setup.");
inline const QString TrackingServerNotWebText =
    QStringLiteral("The USPS server name in the Company Setup is not a web address.");

// The tracking request, its attribute values escaped for XML.
QString trackingRequest(const QString& userId, const QString& password, const QString& trackingNo);

// The server's address with the path and the percent-encoded request, at any
// length; nullopt when the server name is blank or not a web address.
std::optional<QUrl> trackingAddress(const QString& serverName, const QString& userId, const QString& password,
                                    const QString& trackingNo);

// Opens the tracking address of a number with the service settings of SetUp
// (SET:UPSSERVERNAME, SET:UPSUSERID, SET:UPSPASSWORD); a server name that
// gives no address is told in a message and nothing opens. True when the
// address went to the desktop.
bool trackShipment(errors::ErrorManager& errors, const data::SetUp& set, const QString& trackingNo);

} // namespace fillin
