/*
 * Checks the address built for a shipment tracking request and when it is opened. Values pass
 * through two layers, first escaped for XML and then percent-encoded for the query, and the first
 * test undoes the outer layer to look at the inner one. The second test runs trackShipment with a
 * recording Browser as the desktop and an Operator that collects messages, so a refusal shows as
 * one message and no address.
 */
#include "data/Context.h"
#include "platform/errors/ErrorManager.h"
#include "platform/shell/Shell.h"
#include "shared/routine/Tracking.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace {

// Stands in as the shell's desktop for as long as it lives and keeps the addresses instead of
// opening them. The destructor sets null and not the desktop before it, so two of these must not
// overlap.
struct Browser : shell::Desktop {
    std::vector<QUrl> urls;
    Browser() { shell::setDesktop(this); }
    ~Browser() override { shell::setDesktop(nullptr); }
    bool openUrl(const QUrl& u) override
    {
        urls.push_back(u);
        return true;
    }
    bool startDetached(const QString&, const QStringList&) override { return false; }
};

// Undoes the percent-encoding only: "%26amp%3B" comes back as "&amp;", with the XML escapes still
// in place.
QString decodedRequest(const QUrl& url)
{
    return QUrlQuery(url).queryItemValue(QStringLiteral("XML"), QUrl::FullyDecoded);
}

} // namespace

TEST(Tracking, RequestCarriesEveryValueIntactWhateverItHolds)
{
    const QString number = QStringLiteral("9400 A&B<7\"'");
    const auto url = fillin::trackingAddress("production.example.com", "user&1", "p<w>d", number);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "production.example.com");
    EXPECT_EQ(url->path(), "/ShippingAPITest.dll");
    EXPECT_EQ(QUrlQuery(*url).queryItemValue("API"), "TrackV2");
    // The XML a service reads back: every value escaped, nothing cut or lost.
    const QString xml = decodedRequest(*url);
    EXPECT_EQ(xml, "<TrackRequest USERID=\"user&amp;1\" PASSWORD=\"p&lt;w&gt;d\">"
                   "<TrackID ID=\"9400 A&amp;B&lt;7&quot;&apos;\"></TrackID></TrackRequest>");
    // No character of the values reaches the address unencoded.
    const QString encoded = QString::fromLatin1(url->toEncoded());
    EXPECT_FALSE(encoded.contains(' '));
    EXPECT_FALSE(encoded.contains('<'));
    // "user&1" becomes "user&amp;1" in the XML and "user%26amp%3B1" in the address, so a bare
    // ampersand can only be the one between the two query items.
    EXPECT_EQ(encoded.count('&'), 1) << "only the separator before XML=";

    // A long request is sent whole, an explicit scheme and a trailing slash kept apart.
    const QString longNumber(24, QChar('9'));
    const auto longUrl = fillin::trackingAddress("http://secure.testing.shippingapis.example.com/", QString(20, 'u'),
                                                  QString(20, 'p'), longNumber);
    ASSERT_TRUE(longUrl);
    EXPECT_GT(longUrl->toEncoded().size(), 255);
    EXPECT_EQ(longUrl->scheme(), "http");
    EXPECT_TRUE(decodedRequest(*longUrl).endsWith("ID=\"" + longNumber + "\"></TrackID></TrackRequest>"));
    EXPECT_EQ(longUrl->path(), "/ShippingAPITest.dll");

    // Trailing blanks of the stored fields are not part of the values.
    EXPECT_TRUE(fillin::trackingRequest("u  ", "p ", "12 ").contains("ID=\"12\""));
}

TEST(Tracking, ServerNameThatIsNoWebAddressOpensNothingAndKeepsTheSecrets)
{
    testing_support::TestWorld tw;
    testing_support::Operator person;
    errors::ErrorManager em;
    em.setPresenter(&person);
    Browser browser;
    data::SetUp set;
    set.UPSUSERID = "secret-user";
    set.UPSPASSWORD = "secret-pass";
    // The two blank names must give the text for a missing server, the other two the text for a
    // name that is no web address.
    for (const char* server : {"", "   ", "ftp://files.example.com", "not a host"}) {
        // Messages of the server before must not count towards the single one expected.
        person.shown.clear();
        set.UPSSERVERNAME = server;
        EXPECT_FALSE(fillin::trackShipment(em, set, "9400")) << server;
        ASSERT_EQ(person.shown.size(), 1u) << server;
        EXPECT_EQ(person.shown[0].caption, "Whoops...");
        EXPECT_EQ(person.shown[0].text, QString(server).trimmed().isEmpty() ? fillin::NoTrackingServerText
                                                                            : fillin::TrackingServerNotWebText);
        EXPECT_FALSE(person.shown[0].text.contains("secret"));
    }
    EXPECT_TRUE(browser.urls.empty());

    // Only the server name changes, so the refusals above were due to it and not to the
    // credentials or the number.
    set.UPSSERVERNAME = "production.example.com";
    person.shown.clear();
    EXPECT_TRUE(fillin::trackShipment(em, set, "9400 1"));
    EXPECT_TRUE(person.shown.empty());
    ASSERT_EQ(browser.urls.size(), 1u);
    EXPECT_TRUE(decodedRequest(browser.urls[0]).contains("USERID=\"secret-user\" PASSWORD=\"secret-pass\""));
    EXPECT_TRUE(decodedRequest(browser.urls[0]).contains("ID=\"9400 1\""));
}
