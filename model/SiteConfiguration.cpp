/*
 * Holds the site controller's settings in a table of 36 entries, each pairing an element name, a
 * translatable label, a kind and a pointer to the member. Reading, writing, comparing and listing
 * differences all walk that table instead of naming each member. fromDomElement looks up each
 * child tag by name, parses it by kind and keeps whatever it does not recognise. write emits the
 * kept attributes, then the settings in table order, then the kept unknown elements and text.
 * differences walks a second list of names so that entries come in the comparison's own order and
 * show both values as a reader sees them.
 */
#include "SiteConfiguration.h"

#include "DomElementSink.h"

#include <QCoreApplication>
#include <QDomNamedNodeMap>
#include <QDomText>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// How a setting is held, and so how it is read, written and shown.
enum class Kind {
    Text,  // as typed
    Day,   // 0 Sunday to 6 Saturday; always written as a number, shown as the day's name
    Flag,  // "1" or "0"; shown as Yes or No
    Cost,  // double, short number form, empty for 0
    Count, // int, empty for 0
};

// One row of the table. Only the pointer that matches kind is set, and Day and Count share the int
// pointer; the helpers below fill the row so the other pointers stay null.
struct Setting
{
    const char *name; // element name, also the member's name
    const char *label;
    Kind kind;
    QString SiteConfiguration::*text = nullptr;
    int SiteConfiguration::*number = nullptr;
    bool SiteConfiguration::*flag = nullptr;
    double SiteConfiguration::*cost = nullptr;
};

constexpr Setting textSetting(const char *name, const char *label, QString SiteConfiguration::*m)
{
    return {name, label, Kind::Text, m, nullptr, nullptr, nullptr};
}
// kind must be Day or Count, since those are the only kinds whose switch branches read the int
// pointer.
constexpr Setting numberSetting(const char *name, const char *label, Kind kind,
                                int SiteConfiguration::*m)
{
    return {name, label, kind, nullptr, m, nullptr, nullptr};
}
constexpr Setting flagSetting(const char *name, const char *label, bool SiteConfiguration::*m)
{
    return {name, label, Kind::Flag, nullptr, nullptr, m, nullptr};
}
constexpr Setting costSetting(const char *name, const char *label, double SiteConfiguration::*m)
{
    return {name, label, Kind::Cost, nullptr, nullptr, nullptr, m};
}

// Marks the labels for translation extraction without translating them here; translated() looks
// them up when used, so the current language applies at each call.
#define TR(text) QT_TRANSLATE_NOOP("SiteConfiguration", text)
using SC = SiteConfiguration;

// In the order of the map file's elements, which is fixed.
const Setting settings[] = {
    textSetting("FacilityName", TR("Facility Name"), &SC::FacilityName),
    textSetting("DefaultLoginDomain", TR("Default Login Domain"), &SC::DefaultLoginDomain),
    textSetting("FacilityManager", TR("Facility Manager"), &SC::FacilityManager),
    textSetting("ITContact", TR("Facility IT Contact"), &SC::ITContact),
    textSetting("ResellerGroup", TR("Reseller Group"), &SC::ResellerGroup),
    textSetting("ResellerContact", TR("Reseller Contact"), &SC::ResellerContact),
    textSetting("TimeZone", TR("Time Zone"), &SC::TimeZone),
    numberSetting("FirstCalendarDay", TR("First Calendar Day"), Kind::Day, &SC::FirstCalendarDay),
    flagSetting("UseNTP", TR("Use NTP to manage the clock"), &SC::UseNTP),
    textSetting("NTPServers", TR("NTP Servers"), &SC::NTPServers),
    costSetting("EnergyCost", TR("Energy Cost ($)"), &SC::EnergyCost),
    numberSetting("OldPowerEstimate", TR("Old Power Estimate"), Kind::Count,
                  &SC::OldPowerEstimate),
    flagSetting("ConsoleMode", TR("Standalone Console Mode"), &SC::ConsoleMode),
    textSetting("IP", TR("Enterprise IP Address"), &SC::IP),
    textSetting("Netmask", TR("Enterprise Netmask"), &SC::Netmask),
    textSetting("Gateway", TR("Default Router"), &SC::Gateway),
    textSetting("PrimaryDNS", TR("Primary DNS Server"), &SC::PrimaryDNS),
    textSetting("SecondaryDNS", TR("Secondary DNS Server"), &SC::SecondaryDNS),
    textSetting("LightingNetworkIP", TR("Lighting Network IP"), &SC::LightingNetworkIP),
    textSetting("LightingNetworkNetmask", TR("Lighting Network Netmask"),
                &SC::LightingNetworkNetmask),
    // Same label as the enterprise router: the position in the list tells them apart.
    textSetting("LightingNetworkGateway", TR("Default Router"), &SC::LightingNetworkGateway),
    flagSetting("LightingNetworkDHCPEnabled", TR("DHCP Server Enabled"),
                &SC::LightingNetworkDHCPEnabled),
    textSetting("LightingNetworkDHCPRangeStart", TR("DHCP Range Start"),
                &SC::LightingNetworkDHCPRangeStart),
    textSetting("LightingNetworkDHCPRangeEnd", TR("DHCP Range End"),
                &SC::LightingNetworkDHCPRangeEnd),
    textSetting("SMTPAddr", TR("SMTP Address"), &SC::SMTPAddr),
    textSetting("SMTPPort", TR("SMTP Port"), &SC::SMTPPort),
    textSetting("SMTPDomain", TR("SMTP Domain"), &SC::SMTPDomain),
    textSetting("SMTPUsername", TR("SMTP Username"), &SC::SMTPUsername),
    textSetting("SMTPPassword", TR("SMTP Password"), &SC::SMTPPassword),
    flagSetting("VPNEnabled", TR("Remote Diagnostics Enabled"), &SC::VPNEnabled),
    textSetting("VPNGatewayIP", TR("Remote Diagnostics gateway address"), &SC::VPNGatewayIP),
    textSetting("VPNRemoteIP", TR("Remote Diagnostics server address"), &SC::VPNRemoteIP),
    textSetting("VPNBasePort", TR("Remote Diagnostics access key"), &SC::VPNBasePort),
    textSetting("TroubleshootingHostTag", TR("Troubleshooting host tag"),
                &SC::TroubleshootingHostTag),
    textSetting("TroubleshootingAccessKey", TR("Troubleshooting access key"),
                &SC::TroubleshootingAccessKey),
    textSetting("AdditionalNetworkConfig", TR("Additional Network Config"),
                &SC::AdditionalNetworkConfig),
};
// Only the count is checked: a member added to the class but not to this table is neither read,
// written nor compared.
static_assert(std::size(settings) == 36);

// The order in which the map comparison lists differences. It is not the file's order: the DNS
// servers and the additional configuration follow the lighting network.
const char *const differenceOrder[] = {
    "FacilityName", "DefaultLoginDomain", "FacilityManager", "ITContact", "ResellerGroup",
    "ResellerContact", "TimeZone", "FirstCalendarDay", "UseNTP", "NTPServers", "EnergyCost",
    "OldPowerEstimate", "ConsoleMode", "IP", "Netmask", "Gateway", "LightingNetworkIP",
    "LightingNetworkNetmask", "LightingNetworkGateway", "LightingNetworkDHCPEnabled",
    "LightingNetworkDHCPRangeStart", "LightingNetworkDHCPRangeEnd", "PrimaryDNS", "SecondaryDNS",
    "AdditionalNetworkConfig", "SMTPAddr", "SMTPPort", "SMTPDomain", "SMTPUsername",
    "SMTPPassword", "VPNEnabled", "VPNGatewayIP", "VPNRemoteIP", "VPNBasePort",
    "TroubleshootingHostTag", "TroubleshootingAccessKey",
};
// Only the lengths are compared. A name that is misspelled, missing or listed twice still passes
// here, and differences would then skip or repeat a setting.
static_assert(std::size(differenceOrder) == std::size(settings));

// Indexed by FirstCalendarDay, with 0 for Sunday; dayName checks the range before indexing.
const char *const dayNames[] = {
    TR("Sunday"), TR("Monday"), TR("Tuesday"), TR("Wednesday"),
    TR("Thursday"), TR("Friday"), TR("Saturday"),
};

#undef TR

// Uses the same context as TR, so the marked texts find their translations.
QString translated(const char *text)
{
    return QCoreApplication::translate("SiteConfiguration", text);
}

const Setting *settingNamed(const QString &name)
{
    // Built once, on the first call. Element names are unique in the table, so no entry overwrites
    // another.
    static const QHash<QString, const Setting *> byName = [] {
        QHash<QString, const Setting *> hash;
        for (const Setting &setting : settings)
            hash.insert(QLatin1String(setting.name), &setting);
        return hash;
    }();
    // nullptr for a tag that no setting has, which fromDomElement takes as an unknown element to
    // keep.
    return byName.value(name, nullptr);
}

// 0 gives an empty element; 0.125 gives "0.125" and 1234567.0 gives "1.23457e+06".
QString energyCostText(double cost)
{
    // %g with six significant digits, point as separator.
    return cost == 0.0 ? QString() : QStringLiteral("%1").arg(cost, 0, 'g', -1);
}

// 0 becomes empty, and readSetting turns the empty text back into 0.
QString countText(int count)
{
    return count == 0 ? QString() : QString::number(count);
}

// The text stored in the file. Unlike a Count, a Day is written even when it is 0, because 0 is
// Sunday.
QString writtenText(const Setting &setting, const SiteConfiguration &record)
{
    switch (setting.kind) {
    case Kind::Text:
        return record.*setting.text;
    case Kind::Day:
        return QString::number(record.*setting.number);
    case Kind::Flag:
        return record.*setting.flag ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Cost:
        return energyCostText(record.*setting.cost);
    case Kind::Count:
        return countText(record.*setting.number);
    }
    return QString();
}

// The text the map comparison shows, in the current language: days by name and flags as Yes or No.
// A day outside 0 to 6 shows as empty.
QString shownText(const Setting &setting, const SiteConfiguration &record)
{
    switch (setting.kind) {
    case Kind::Text:
        return record.*setting.text;
    case Kind::Day:
        return SiteConfiguration::dayName(record.*setting.number);
    case Kind::Flag:
        return SiteConfiguration::yesNoText(record.*setting.flag);
    case Kind::Cost:
        return energyCostText(record.*setting.cost);
    case Kind::Count:
        return countText(record.*setting.number);
    }
    return QString();
}

// Compares the typed members, not their texts, so costs read from "0.10" and "0.1" are equal.
bool isEqualSetting(const Setting &setting, const SiteConfiguration &a, const SiteConfiguration &b)
{
    switch (setting.kind) {
    case Kind::Text:
        return a.*setting.text == b.*setting.text;
    case Kind::Day:
    case Kind::Count:
        return a.*setting.number == b.*setting.number;
    case Kind::Flag:
        return a.*setting.flag == b.*setting.flag;
    case Kind::Cost:
        return a.*setting.cost == b.*setting.cost; // a NaN equals nothing
    }
    return false;
}

// Parses an element's text into the member by kind. Day and Count become 0 on any text that is not
// a base-10 integer, including the empty text written for a Count of 0. A Flag is true only for
// exactly "1".
void readSetting(const Setting &setting, const QString &text, SiteConfiguration &record)
{
    switch (setting.kind) {
    case Kind::Text:
        record.*setting.text = text;
        break;
    case Kind::Day:
    case Kind::Count: {
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        record.*setting.number = ok ? value : 0;
        break;
    }
    case Kind::Flag:
        record.*setting.flag = text == QLatin1String("1");
        break;
    case Kind::Cost: {
        // Qt reads "nan" and "inf" as numbers; a cost that is not finite would never compare
        // equal to itself, so it counts as unreadable and the value stays.
        bool ok = false;
        // A cost that does not parse, including the empty text that a cost of 0 is written as,
        // leaves the member as it was, which is 0 after reset.
        const float value = text.toFloat(&ok);
        if (ok && std::isfinite(value))
            record.*setting.cost = double(value);
        break;
    }
    }
}

// Copies an element's attributes as name and value pairs; an element without attributes gives an
// empty list.
QList<QPair<QString, QString>> attributesOf(const QDomElement &element)
{
    QList<QPair<QString, QString>> list;
    const QDomNamedNodeMap attributes = element.attributes();
    const int count = attributes.count();
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        list.append({attribute.name(), attribute.value()});
    }
    // The DOM holds attributes in no fixed order; by name, they are written back the same way
    // every time.
    std::sort(list.begin(), list.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    return list;
}

void writeAttributes(XmlElementSink &sink, const QList<QPair<QString, QString>> &attributes)
{
    for (const auto &attribute : attributes)
        sink.attribute(attribute.first, attribute.second);
}

} // namespace

// Dot-separated labels of letters, digits and inner hyphens, each starting and ending with a
// letter or digit. "a-1.b" matches, while "-a.b" and "a..b" do not.
const QRegularExpression SiteConfiguration::hostNameRegex(QStringLiteral(
    R"(^(([a-zA-Z0-9]|[a-zA-Z0-9][a-zA-Z0-9\-]*[a-zA-Z0-9])\.)*([A-Za-z0-9]|[A-Za-z0-9][A-Za-z0-9\-]*[A-Za-z0-9])$)"));
const QRegularExpression SiteConfiguration::ipAddressRegex(QStringLiteral(
    R"(^([1-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])(\.([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])){3}$)"));

// Calls reset so the time zone default, which no member initializer sets, is in place from the
// start.
SiteConfiguration::SiteConfiguration()
{
    reset();
}

SiteConfiguration::~SiteConfiguration() = default;

// Also drops everything kept from a file, so a write that follows emits only the 36 settings.
void SiteConfiguration::reset()
{
    FacilityName.clear();
    DefaultLoginDomain.clear();
    FacilityManager.clear();
    ITContact.clear();
    ResellerGroup.clear();
    ResellerContact.clear();
    // The only text setting with a non-empty default; a file without a TimeZone element leaves it
    // as is.
    TimeZone = QStringLiteral("Eastern Time (US & Canada)");
    FirstCalendarDay = 0;
    UseNTP = false;
    NTPServers.clear();
    EnergyCost = 0.0;
    OldPowerEstimate = 0;
    ConsoleMode = false;
    IP.clear();
    Netmask.clear();
    Gateway.clear();
    PrimaryDNS.clear();
    SecondaryDNS.clear();
    LightingNetworkIP.clear();
    LightingNetworkNetmask.clear();
    LightingNetworkGateway.clear();
    LightingNetworkDHCPEnabled = true;
    LightingNetworkDHCPRangeStart.clear();
    LightingNetworkDHCPRangeEnd.clear();
    SMTPAddr.clear();
    SMTPPort.clear();
    SMTPDomain.clear();
    SMTPUsername.clear();
    SMTPPassword.clear();
    VPNEnabled = false;
    VPNGatewayIP.clear();
    VPNRemoteIP.clear();
    VPNBasePort.clear();
    TroubleshootingHostTag.clear();
    TroubleshootingAccessKey.clear();
    AdditionalNetworkConfig.clear();

    m_keptAttributes.clear();
    m_keptText.clear();
    m_keptElements.clear();
    m_keptSettingAttributes.clear();
}

bool SiteConfiguration::isEqual(const SiteConfiguration &other) const
{
    for (const Setting &setting : settings) {
        if (!isEqualSetting(setting, *this, other))
            return false;
    }
    return true;
}

void SiteConfiguration::fromDomElement(const QDomElement &element)
{
    // What the element holds replaces what was kept before under the same name; anything it
    // does not mention stays, as settings do.
    for (const Attribute &attribute : attributesOf(element)) {
        // The merge keeps each name in its first place and takes the newest value for it.
        auto it = std::find_if(m_keptAttributes.begin(), m_keptAttributes.end(),
                               [&](const Attribute &kept) { return kept.first == attribute.first; });
        if (it != m_keptAttributes.end())
            it->second = attribute.second;
        else
            m_keptAttributes.append(attribute);
    }

    // Text and CDATA directly inside the element are joined in document order; text inside
    // children is read through child.text() instead.
    QString directText;
    // Holds the tags already met in this element. The first occurrence of a tag drops what earlier
    // reads kept under it, and later ones append, so repeated unknown elements all survive in
    // their order.
    QSet<QString> unknownTagsSeen;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isText() || node.isCDATASection()) {
            directText += node.toCharacterData().data();
            continue;
        }
        // Comments and other node kinds are neither read nor kept.
        if (!node.isElement())
            continue;
        const QDomElement child = node.toElement();
        const QString tag = child.tagName();
        const QList<Attribute> attributes = attributesOf(child);

        // A setting's element sets the member, and its attributes are kept per tag; an element
        // without attributes clears what an earlier read kept. If a tag appears twice, the later
        // one wins.
        if (const Setting *setting = settingNamed(tag)) {
            readSetting(*setting, child.text(), *this);
            if (attributes.isEmpty())
                m_keptSettingAttributes.remove(tag);
            else
                m_keptSettingAttributes.insert(tag, attributes);
            continue;
        }

        if (!unknownTagsSeen.contains(tag)) {
            unknownTagsSeen.insert(tag);
            m_keptElements.removeIf([&](const KeptElement &kept) { return kept.tag == tag; });
        }
        // Only the tag, the attributes and the combined text are kept, so children nested in an
        // unknown element come back as text only.
        m_keptElements.append({tag, attributes, child.text()});
    }
    // Replaces the kept text only when there is some, so an element without direct text leaves the
    // earlier kept text in place.
    if (!directText.isEmpty())
        m_keptText = directText;
}

void SiteConfiguration::toDomElement(QDomDocument &, QDomElement &element) const
{
    // Goes through the sink so the DOM path and write produce the same output.
    DomElementSink sink(element);
    write(sink);
}

void SiteConfiguration::write(XmlElementSink &sink) const
{
    writeAttributes(sink, m_keptAttributes);
    // Every setting is written in table order, even one whose text is empty.
    for (const Setting &setting : settings) {
        const QString tag = QLatin1String(setting.name);
        sink.startElement(tag);
        // Restores the attributes kept for this setting's tag on its element.
        const auto kept = m_keptSettingAttributes.constFind(tag);
        if (kept != m_keptSettingAttributes.cend())
            writeAttributes(sink, *kept);
        sink.text(writtenText(setting, *this));
        sink.endElement();
    }
    // Unknown elements follow the settings in the order they were read, wherever they stood in the
    // file.
    for (const KeptElement &kept : m_keptElements) {
        sink.startElement(kept.tag);
        writeAttributes(sink, kept.attributes);
        // An element without text is written empty, with no empty text node.
        if (!kept.text.isEmpty())
            sink.text(kept.text);
        sink.endElement();
    }
    // Direct text goes last, after all the children, wherever it stood in the file.
    if (!m_keptText.isEmpty())
        sink.text(m_keptText);
}

bool SiteConfiguration::differences(const SiteConfiguration &a, const SiteConfiguration &b,
                                    QList<SiteConfigurationDifference> &out)
{
    // Walks differenceOrder, not the table, so entries come in the comparison's order.
    for (const char *name : differenceOrder) {
        const Setting *setting = settingNamed(QLatin1String(name));
        // A name missing from the table asserts in debug builds and is otherwise skipped.
        Q_ASSERT(setting);
        if (!setting || isEqualSetting(*setting, a, b))
            continue;
        // Labels are translated at the time of comparison. Both values are shown forms, so a
        // FirstCalendarDay of 0 against 1 is listed as Sunday against Monday.
        out.append(SiteConfigurationDifference(translated(setting->label), shownText(*setting, a),
                                               shownText(*setting, b)));
    }
    return !out.isEmpty();
}

bool SiteConfiguration::isValidAccessKey(int key)
{
    // 400 and 599 pass, while 399 and 600 do not.
    return key >= 400 && key < 600;
}

namespace {
// "$" also matches before a final line break, so "10.1.1.1\n" would pass on the pattern alone
// and carry the line break into the site controller's configuration. The match must cover the
// whole text.
bool matchesWholly(const QRegularExpression &expression, const QString &text)
{
    const QRegularExpressionMatch match = expression.match(text);
    return match.hasMatch() && match.capturedStart(0) == 0 && match.capturedEnd(0) == text.size();
}
} // namespace

bool SiteConfiguration::isValidHostName(const QString &text)
{
    return matchesWholly(hostNameRegex, text);
}

bool SiteConfiguration::isValidIPAddress(const QString &text)
{
    return matchesWholly(ipAddressRegex, text);
}

QString SiteConfiguration::dayName(int day)
{
    // A day read from a file is not range-checked, so out-of-range values get an empty name here
    // instead of an index outside the table.
    if (day < 0 || day >= int(std::size(dayNames)))
        return QString();
    return translated(dayNames[day]);
}

QString SiteConfiguration::yesNoText(bool value)
{
    // The texts are marked inline so extraction finds both in this context.
    return value ? translated(QT_TRANSLATE_NOOP("SiteConfiguration", "Yes"))
                 : translated(QT_TRANSLATE_NOOP("SiteConfiguration", "No"));
}
