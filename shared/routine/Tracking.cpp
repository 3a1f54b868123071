/*
 * Builds the web address that asks for a shipment's history and opens it on the desktop.
 * trackShipment passes the stored settings to trackingAddress, which checks the server name, then
 * appends the fixed path and the percent-encoded XML from trackingRequest. An empty optional means
 * no usable address, and trackShipment turns it into a message.
 */
#include "shared/routine/Tracking.h"

#include "platform/shell/Shell.h"

namespace fillin {

namespace {

QString xmlValue(const QString& s)
{
    QString clipped = s;
    while (!clipped.isEmpty() && clipped.back().isSpace())
        clipped.chop(1);
    QString out = clipped.toHtmlEscaped(); // & < > "
    // Runs after toHtmlEscaped, which leaves apostrophes alone; run before it, the ampersand added
    // here would be escaped again.
    out.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return out;
}

} // namespace

QString trackingRequest(const QString& userId, const QString& password, const QString& trackingNo)
{
    // The three values go in with one arg call, so a "%2" inside a user id is not taken for a
    // placeholder.
    return QStringLiteral("<TrackRequest USERID=\"%1\" PASSWORD=\"%2\"><TrackID ID=\"%3\"></TrackID></TrackRequest>")
        .arg(xmlValue(userId), xmlValue(password), xmlValue(trackingNo));
}

std::optional<QUrl> trackingAddress(const QString& serverName, const QString& userId, const QString& password,
                                    const QString& trackingNo)
{
    const QString server = serverName.trimmed();
    if (server.isEmpty())
        return std::nullopt;
    // Only the server name is classified: the whole address may be longer than
    // an address typed in the data.
    const shell::Target t = shell::classify(server, QString());
    // A query or fragment is refused because TrackingPath brings its own "?".
    if (t.kind != shell::Target::Web || t.url.hasQuery() || t.url.hasFragment())
        return std::nullopt;
    QString base = t.url.toString(QUrl::FullyEncoded);
    // TrackingPath starts with a slash, so a server typed with one at its end would get two.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString address =
        base + QLatin1String(TrackingPath) + shell::percentEncode(trackingRequest(userId, password, trackingNo));
    QUrl url = QUrl::fromEncoded(address.toLatin1(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

bool trackShipment(errors::ErrorManager& errors, const data::SetUp& set, const QString& trackingNo)
{
    const QString server = set.UPSSERVERNAME.qstr().trimmed();
    const auto url = trackingAddress(server, set.UPSUSERID.qstr(), set.UPSPASSWORD.qstr(), trackingNo);
    if (!url) {
        // The message names neither the user id nor the password.
        errors.show(server.isEmpty() ? NoTrackingServerText : TrackingServerNotWebText, errors::caption::Whoops);
        return false;
    }
    return shell::desktop().openUrl(*url);
}

} // namespace fillin
