#include "Gateway.h"

#include "LogRecord.h"
#include "MapItemGateway.h"
#include "NumberText.h"
#include "XmlElementSink.h"

#include <cmath>

namespace {
// A coordinate from a file. Qt reads "nan" and "inf" as numbers; a position that is no finite
// number counts as not a number and leaves the coordinate at 0.
double coordinateFromText(const QString &text)
{
    bool ok = false;
    const double value = NumberText::toDouble(text, &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}
} // namespace

Gateway::Gateway(QObject *parent)
    : KSItem(parent)
    , m_marker(new MapItemGateway(TSModel::nextItemId()))
{
    m_marker->setPos(0.0, 0.0);
    m_marker->setOwner(this);
}

Gateway::~Gateway()
{
    // The marker leaves the scene as it is deleted.
    delete m_marker;
}

void Gateway::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    // The marker's label shows the name; nothing else repaints it until a selection changes.
    m_marker->update();
}

QString Gateway::name() const
{
    return m_name;
}

void Gateway::setNetwork(const QString &network)
{
    m_network = network;
}

QString Gateway::network() const
{
    return m_network;
}

QString Gateway::typeName() const
{
    return QStringLiteral("Gateway");
}

double Gateway::x() const
{
    return m_marker->x();
}

double Gateway::y() const
{
    return m_marker->y();
}

void Gateway::setX(double x)
{
    m_marker->setX(x);
}

void Gateway::setY(double y)
{
    m_marker->setY(y);
}

void Gateway::emitXYPositionChanged()
{
    Q_EMIT signalXYPositionChanged(m_serialNumber);
}

void Gateway::emitXYPositionApplied()
{
    Q_EMIT signalXYPositionApplied(m_serialNumber);
}

TSModel::TSOpenStatus Gateway::fromDomElementWorker(TSModel *document, int, bool)
{
    const QString serialText = takeAttribute(QStringLiteral("sn"));
    bool ok = false;
    const quint32 serialNumber = serialText.toUInt(&ok, 16);
    if (!ok) {
        LOG(100) << "Couldn't convert sn from" << serialText;
        return TSModel::OpenErrors;
    }
    m_serialNumber = serialNumber;

    // Gateways of one map carry distinct names; a file (or a merge) may repeat one.
    QString name = takeAttribute(QStringLiteral("name"));
    if (document && !document->disambiguateName(name, this, GatewayNames)) {
        LOG(100) << "Failed to disambiguateName" << name;
        return TSModel::OpenItemsSkipped;
    }
    setName(name);

    setNetwork(takeAttribute(QStringLiteral("network")));
    m_description = takeAttribute(QStringLiteral("description"));

    // Unlike a node, a gateway read from a file lands on the nearest grid point when the map
    // snaps to the grid.
    const double x = coordinateFromText(takeAttribute(QStringLiteral("x"), QStringLiteral("0")));
    const double y = coordinateFromText(takeAttribute(QStringLiteral("y"), QStringLiteral("0")));
    m_marker->setPos(x, y);
    m_marker->setCommittedPos(m_marker->pos());

    return TSModel::OpenSuccess;
}

bool Gateway::toElementWorker(XmlElementSink &sink, int)
{
    NumberText number;
    sink.attribute(QStringLiteral("sn"), number.hex(m_serialNumber, 8));
    sink.attribute(QStringLiteral("name"), name());
    sink.attribute(QStringLiteral("network"), network());
    sink.attribute(QStringLiteral("description"), m_description);
    const QPointF position = m_marker->pos();
    sink.attribute(QStringLiteral("x"), number.fixed(position.x(), 2));
    sink.attribute(QStringLiteral("y"), number.fixed(position.y(), 2));
    return true;
}
