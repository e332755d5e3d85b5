#pragma once

#include "KSItem.h"
#include "MapItem.h"

#include <QLineF>

// A straight line on the map: the world-scale measuring line while it is drawn, and lines read
// from a map file. The line is held in item coordinates; its ends in the scene are the item's
// position plus the line's ends.
class MapItemLine : public MapItem, public KSItem
{
public:
    enum { Type = UserType + 2 };

    explicit MapItemLine(quint32 id, QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override;
    int type() const override { return Type; }

    // The normalised rectangle spanned by the two ends, in item coordinates.
    QRectF rect() const override;
    // Fits the line into the rectangle (item coordinates), keeping whether it rises or falls
    // from left to right.
    void setRect(const QRectF &rect) override;

    QLineF line() const { return m_line; }
    // Places the line given in scene coordinates: the item moves to the smaller x and the smaller
    // y of the two ends and holds the line relative to that point.
    void setLine(const QLineF &line);
    void setLine(qreal x1, qreal y1, qreal x2, qreal y2);

    // A line that the measuring tool draws is the trace of a gesture, not part of the map: the
    // map writer leaves it out, so that a save or an autosave during a measurement cannot make
    // it a permanent line. Lines read from a file are part of the map.
    bool isMeasurement() const { return m_measurement; }
    void setMeasurement(bool measurement) { m_measurement = measurement; }

protected:
    bool toElementWorker(XmlElementSink &sink, int version) override;
    TSModel::TSOpenStatus fromDomElementWorker(TSModel *document, int version, bool flag) override;

private:
    QLineF m_line;
    bool m_measurement = false;
};
