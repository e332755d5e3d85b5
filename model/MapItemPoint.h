#pragma once

#include "MapItem.h"

#include <QFont>

class TSModel;

// One point of the path, numbered by its 1-based place in the document's path-point list. Its
// document announces every move of it, so that what is drawn through the points can follow.
class MapItemPoint : public MapItem
{
public:
    enum { Type = UserType + 15 };

    explicit MapItemPoint(quint32 id, QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override;
    int type() const override { return Type; }
    QRectF rect() const override;

    quint32 index() const { return m_index; }
    void setIndex(quint32 index);

    // The document whose path holds the point; set when the point joins the path.
    TSModel *document() const { return m_document; }
    void setDocument(TSModel *document) { m_document = document; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    QFont m_font;
    quint32 m_index = 0;
    TSModel *m_document = nullptr;
};
