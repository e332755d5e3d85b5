#pragma once

#include "SiteConfigurationDifference.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>

class XmlElementSink;

// The settings the site controller of a mapped site needs. The map document holds one by value;
// the map file stores each setting as a child element of "SiteConfiguration", named like the
// member, in declaration order. Values are kept as the user typed them: whether an address or a
// port is valid is the site-configuration dialog's business, not this record's.
//
// What a newer program writes into the element and this one does not know (attributes, unknown
// child elements, text) is kept and written back, so saving such a map loses nothing.
class SiteConfiguration
{
public:
    SiteConfiguration();
    SiteConfiguration(const SiteConfiguration &other) = default;
    SiteConfiguration &operator=(const SiteConfiguration &other) = default;
    virtual ~SiteConfiguration();

    // Every setting back to its default, and nothing kept from a file.
    void reset();

    // Whether all 36 settings are equal. Content kept from a file does not count: this is the
    // test of whether the user changed anything.
    bool isEqual(const SiteConfiguration &other) const;

    // Reads the children of a "SiteConfiguration" element. A setting whose element is absent
    // keeps its current value; reading never fails.
    void fromDomElement(const QDomElement &element);
    // Appends the 36 setting elements, then what was kept from the file, to an existing
    // "SiteConfiguration" element.
    void toDomElement(QDomDocument &document, QDomElement &element) const;
    // The same, into the "SiteConfiguration" element a sink has started: what was kept of the
    // element's own attributes first, as XML needs them before the children.
    void write(XmlElementSink &sink) const;

    // Appends one entry to `out` for each setting in which `a` and `b` differ; returns whether
    // `out` holds anything afterwards (entries already in it count).
    static bool differences(const SiteConfiguration &a, const SiteConfiguration &b,
                            QList<SiteConfigurationDifference> &out);

    // The remote-diagnostics access key: 400 to 599.
    static bool isValidAccessKey(int key);
    static bool isValidHostName(const QString &text);
    static bool isValidIPAddress(const QString &text);
    // "Sunday" for 0 to "Saturday" for 6; empty for any other day.
    static QString dayName(int day);
    static QString yesNoText(bool value);

    static const QRegularExpression hostNameRegex;
    static const QRegularExpression ipAddressRegex;

    QString FacilityName;
    QString DefaultLoginDomain;
    QString FacilityManager;
    QString ITContact;
    QString ResellerGroup;
    QString ResellerContact;
    QString TimeZone;
    int FirstCalendarDay = 0; // 0 Sunday to 6 Saturday
    bool UseNTP = false;
    QString NTPServers;
    double EnergyCost = 0.0;
    int OldPowerEstimate = 0;
    bool ConsoleMode = false;
    QString IP;
    QString Netmask;
    QString Gateway;
    QString PrimaryDNS;
    QString SecondaryDNS;
    QString LightingNetworkIP;
    QString LightingNetworkNetmask;
    QString LightingNetworkGateway;
    bool LightingNetworkDHCPEnabled = true;
    QString LightingNetworkDHCPRangeStart;
    QString LightingNetworkDHCPRangeEnd;
    QString SMTPAddr;
    QString SMTPPort;
    QString SMTPDomain;
    QString SMTPUsername;
    QString SMTPPassword;
    bool VPNEnabled = false;
    QString VPNGatewayIP;
    QString VPNRemoteIP;
    QString VPNBasePort; // the remote-diagnostics access key, as typed
    QString TroubleshootingHostTag;
    QString TroubleshootingAccessKey;
    QString AdditionalNetworkConfig;

private:
    using Attribute = QPair<QString, QString>;

    // A child element no setting reads: its tag, attributes and all text below it.
    struct KeptElement
    {
        QString tag;
        QList<Attribute> attributes;
        QString text;
    };

    QList<Attribute> m_keptAttributes; // of the "SiteConfiguration" element itself
    QString m_keptText;                // text directly inside it, outside any child
    QList<KeptElement> m_keptElements;
    QHash<QString, QList<Attribute>> m_keptSettingAttributes; // by setting element name
};
