/*
 * Implements a node: it takes or makes its map marker at construction, forwards its position to
 * that marker, and reads and writes its attributes in the map file. Reading checks the EUID and
 * the install code first, then skips a node whose nonzero EUID the document already holds, and
 * gives up with an error on the first group or gateway value that does not convert; the marker is
 * placed exactly only at the end. Writing uses one NumberText for every number, handing each text
 * to the sink before the next is made.
 */
#include "PMU.h"

#include "FixtureMarkerStock.h"
#include "InstallCode.h"
#include "LogRecord.h"
#include "MapConstants.h"
#include "MapItemFixture.h"
#include "NumberText.h"
#include "XmlElementSink.h"

#include <array>
#include <cmath>

namespace {
// A coordinate from a file. Qt reads "nan" and "inf" as numbers; a position that is no finite
// number counts as not a number and leaves the coordinate at 0.
double coordinateFromText(const QString &text)
{
    bool ok = false;
    const double value = NumberText::toDouble(text, &ok);
    // A failed read and a non-finite value both give 0.
    return ok && std::isfinite(value) ? value : 0.0;
}

// A marker from the stock in use, if there is one.
MapItemFixture *makeMarker()
{
    const quint32 id = TSModel::nextItemId();
    MapItemFixture *made = FixtureMarkerStock::take(id);
    // When the stock gives nothing, a new marker is made with the same id.
    return made ? made : new MapItemFixture(id);
}
} // namespace

PMU::PMU(QObject *parent)
    : KSItem(parent)
    , m_marker(makeMarker())
{
    m_marker->setPos(0.0, 0.0);
    // The marker starts at the origin and is told its owner, whose emitXYPositionChanged and
    // emitXYPositionApplied it calls as it moves.
    m_marker->setOwner(this);
}

PMU::~PMU()
{
    // The marker leaves the scene as it is deleted.
    delete m_marker;
}

double PMU::x() const
{
    return m_marker->x();
}

double PMU::y() const
{
    return m_marker->y();
}

void PMU::setX(double x)
{
    m_marker->setX(x);
}

void PMU::setY(double y)
{
    m_marker->setY(y);
}

QString PMU::getEUIDString() const
{
    // For example, EUID 0xabc gives '0000000000000ABC'.
    return QStringLiteral("%1").arg(m_euid, 16, 16, QLatin1Char('0')).toUpper();
}

quint16 PMU::installCodeChecksum(const QString &code)
{
    return InstallCode::checksum(code);
}

void PMU::prefetchForWriting() const
{
#if defined(__GNUC__)
    __builtin_prefetch(m_installCode.constData());
    __builtin_prefetch(m_name.constData());
    __builtin_prefetch(m_description.constData());
    __builtin_prefetch(m_deviceType.constData());
    __builtin_prefetch(m_deviceAttributes.constData());
    m_marker->prefetchState();
#endif
}

void PMU::emitXYPositionChanged()
{
    Q_EMIT signalXYPositionChanged(m_euid);
}

void PMU::emitXYPositionApplied()
{
    Q_EMIT signalXYPositionApplied(m_euid);
}

TSModel::TSOpenStatus PMU::fromDomElementWorker(TSModel *document, int, bool)
{
    const QString euidText = takeAttribute(QStringLiteral("euid"));
    bool ok = false;
    // The EUID is read as base 16 with no further check; an empty or non-hexadecimal value fails
    // the whole node.
    const quint64 euid = euidText.toULongLong(&ok, 16);
    if (!ok) {
        LOG(100) << "Couldn't convert euid from" << euidText;
        return TSModel::OpenErrors;
    }
    m_euid = euid;

    const QString installCode = takeAttribute(QStringLiteral("install_code"));
    // '0' is kept as the generic code; any other code must carry a valid check value, and only its
    // first 32 characters, the code digits, are stored.
    if (installCode == QLatin1String("0")) {
        m_installCode = installCode;
    } else {
        const InstallCode::Result result = InstallCode::checksumIsValid(installCode);
        if (result != InstallCode::ChecksumValid) {
            LOG(1) << "Error:" << InstallCode::resultString(result);
            return TSModel::OpenErrors;
        }
        m_installCode = installCode.left(32);
    }

    // The duplicate check runs after the EUID and code checks but before any other field is set;
    // an EUID of 0 is never treated as a duplicate.
    if (m_euid != 0 && document && document->getPMUByEUID(m_euid)) {
        LOG(100) << "Item EUID already exists" << getEUIDString();
        return TSModel::OpenItemsSkipped;
    }

    m_name = MapConstants::cutName(takeAttribute(QStringLiteral("name")));
    m_deviceType = takeAttribute(QStringLiteral("device_type"));
    m_deviceAttributes = takeAttribute(QStringLiteral("device_attributes"));

    const QString groupText = takeAttribute(QStringLiteral("group_id"));
    if (!groupText.isEmpty()) {
        // toUShort rejects values beyond 16 bits, so 'FFFF' is the largest group id.
        const quint16 groupId = groupText.toUShort(&ok, 16);
        if (!ok) {
            LOG(100) << "Couldn't convert group_id from" << groupText;
            return TSModel::OpenErrors;
        }
        m_groupId = groupId;
    }

    const QString gatewayText = takeAttribute(QStringLiteral("gateway"));
    // Unlike group_id, the gateway attribute must be present: an empty value fails to convert and
    // the node is not read.
    const quint32 gatewaySN = gatewayText.toUInt(&ok, 16);
    if (!ok) {
        LOG(100) << "Couldn't convert gwsn from" << gatewayText;
        return TSModel::OpenErrors;
    }
    m_gatewaySN = gatewaySN;

    m_description = takeAttribute(QStringLiteral("description"));

    // A missing coordinate is read as '0'.
    const double x = coordinateFromText(takeAttribute(QStringLiteral("x"), QStringLiteral("0")));
    const double y = coordinateFromText(takeAttribute(QStringLiteral("y"), QStringLiteral("0")));

    // A stored node position is kept exactly: neither the grid nor an axis lock left on by a
    // drag may move it while the map loads.
    m_marker->placeExactly(QPointF(x, y));
    m_marker->setCommittedPos(m_marker->pos());

    return TSModel::OpenSuccess;
}

bool PMU::toElementWorker(XmlElementSink &sink, int)
{
    NumberText number;
    sink.attribute(QStringLiteral("euid"), number.hex(m_euid, 0));
    // A node made without a code has the generic one.
    if (m_installCode.isEmpty() || InstallCode::isGeneric(m_installCode)) {
        sink.attribute(QStringLiteral("install_code"), u"0");
    } else {
        std::array<char16_t, 36> fullForm;
        // When writeFullForm returns false, the text is built instead from the upper-cased code
        // followed by checkValue.
        if (InstallCode::writeFullForm(m_installCode, fullForm.data())) {
            sink.attribute(QStringLiteral("install_code"),
                           QStringView(fullForm.data(), qsizetype(fullForm.size())));
        } else {
            sink.attribute(QStringLiteral("install_code"),
                           m_installCode.toUpper() + InstallCode::checkValue(m_installCode));
        }
    }
    sink.attribute(QStringLiteral("name"), m_name);
    sink.attribute(QStringLiteral("description"), m_description);
    // The gateway and group are zero-filled to 8 and 4 hexadecimal digits, while the EUID is
    // written without padding.
    sink.attribute(QStringLiteral("gateway"), number.hex(m_gatewaySN, 8));
    sink.attribute(QStringLiteral("group_id"), number.hex(m_groupId, 4));
    sink.attribute(QStringLiteral("device_type"), m_deviceType);
    sink.attribute(QStringLiteral("device_attributes"), m_deviceAttributes);
    const QPointF position = m_marker->pos();
    // Positions are written with two decimals, so 1.5 becomes '1.50' and a reload gives back the
    // position rounded to hundredths.
    sink.attribute(QStringLiteral("x"), number.fixed(position.x(), 2));
    sink.attribute(QStringLiteral("y"), number.fixed(position.y(), 2));
    return true;
}
