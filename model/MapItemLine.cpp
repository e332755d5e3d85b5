/*
 * Draws a straight line item whose ends m_line holds relative to the item's position. setLine puts
 * that position at the top-left corner of the ends. The map file stores the ends in scene
 * coordinates as x1, y1, x2 and y2 attributes: writing adds the position back, and reading
 * subtracts the current one. A 15-pixel stroke serves as the shape for picking, and a selected
 * line gets a 12-pixel highlight under its 1-pixel stroke.
 */
#include "MapItemLine.h"

#include "XmlElementSink.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <array>
#include <cmath>

MapItemLine::MapItemLine(quint32 id, QGraphicsItem *parent)
    : MapItem(id, parent)
{
}

QRectF MapItemLine::rect() const
{
    // Unlike the markers' rect(), this one is in item coordinates and is not centred on pos().
    // normalized() orders the corners, so the rectangle is valid whichever end lies left or above.
    return QRectF(m_line.p1(), m_line.p2()).normalized();
}

QRectF MapItemLine::boundingRect() const
{
    // The 6-pixel margin is half the width of the 12-pixel highlight pen.
    return rect().adjusted(-6.0, -6.0, 6.0, 6.0);
}

QPainterPath MapItemLine::shape() const
{
    // Wide enough to be picked with the mouse.
    QPainterPath path(m_line.p1());
    path.lineTo(m_line.p2());
    QPainterPathStroker stroker;
    stroker.setWidth(15.0);
    return stroker.createStroke(path);
}

void MapItemLine::setRect(const QRectF &rect)
{
    // Keeps the line's slant. If the left end is lower (larger y, since y grows downward), the
    // line runs from the new rectangle's bottom-left to its top-right. Example: ends (0,10) and
    // (20,0) count as rising, so the rectangle (0,0,40,30) gives (0,30) to (40,0).
    const bool p1IsLeft = m_line.x1() <= m_line.x2();
    const QPointF left = p1IsLeft ? m_line.p1() : m_line.p2();
    const QPointF right = p1IsLeft ? m_line.p2() : m_line.p1();
    const bool rising = left.y() > right.y();

    prepareGeometryChange();
    m_line = rising ? QLineF(rect.bottomLeft(), rect.topRight())
                    : QLineF(rect.topLeft(), rect.bottomRight());
    update();
}

void MapItemLine::setLine(const QLineF &line)
{
    prepareGeometryChange();
    setPos(qMin(line.x1(), line.x2()), qMin(line.y1(), line.y2()));
    // Relative to where the item actually went, so that the ends stay where they were asked to
    // be even when the grid or an axis lock moved the item.
    m_line = line.translated(-pos());
    update();
}

void MapItemLine::setLine(qreal x1, qreal y1, qreal x2, qreal y2)
{
    setLine(QLineF(x1, y1, x2, y2));
}

void MapItemLine::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setBrush(Qt::NoBrush);
    if (isSelected()) {
        painter->setPen(QPen(QBrush(m_highlightColor), 12.0));
        painter->drawLine(m_line);
    }
    painter->setPen(QPen(QBrush(m_color), 1.0));
    painter->drawLine(m_line);
}

bool MapItemLine::toElementWorker(XmlElementSink &sink, int)
{
    const QLineF inScene = m_line.translated(pos());
    sink.attribute(QStringLiteral("x1"), QString::number(inScene.x1(), 'g', 6));
    sink.attribute(QStringLiteral("y1"), QString::number(inScene.y1(), 'g', 6));
    sink.attribute(QStringLiteral("x2"), QString::number(inScene.x2(), 'g', 6));
    sink.attribute(QStringLiteral("y2"), QString::number(inScene.y2(), 'g', 6));
    return true;
}

TSModel::TSOpenStatus MapItemLine::fromDomElementWorker(TSModel *, int, bool)
{
    static const std::array<QString, 4> names = {QStringLiteral("x1"), QStringLiteral("y1"),
                                                 QStringLiteral("x2"), QStringLiteral("y2")};
    std::array<double, 4> ends{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        bool ok = false;
        ends[i] = takeAttribute(names[i]).toDouble(&ok);
        // Qt reads "nan" and "inf" as numbers; neither is a place on the map.
        if (!ok || !std::isfinite(ends[i]))
            return TSModel::OpenErrors;
    }
    prepareGeometryChange();
    // The ends are read as scene coordinates and stored relative to whatever position the item has
    // at that moment; the item itself is not moved here.
    m_line = QLineF(ends[0], ends[1], ends[2], ends[3]).translated(-pos());
    update();
    return TSModel::OpenSuccess;
}
