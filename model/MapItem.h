#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRectF>

// Base of every item the map shows: node and gateway markers, path points, lines and the
// crosshair. It keeps the item's id and where the item was last placed, and it filters proposed
// positions through the axis locks and the grid (see MapDisplayFlags).
class MapItem : public QGraphicsItem
{
public:
    // z levels of the map: items lie at ItemZ, selected items above them, the crosshair and new
    // path points above everything.
    static constexpr qreal ItemZ = 16384.0;
    static constexpr qreal SelectedZ = 32768.0;
    static constexpr qreal TopZ = 65536.0;
    // The map grid, in scene pixels.
    static constexpr int GridSize = 16;

    explicit MapItem(quint32 id, QGraphicsItem *parent = nullptr);
    ~MapItem() override;

    QRectF boundingRect() const override = 0;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override = 0;

    // The item's rectangle in scene terms (see each class).
    virtual QRectF rect() const = 0;
    // Only lines can be given a rectangle; other items keep their fixed size.
    virtual void setRect(const QRectF &rect);

    quint32 itemId() const { return m_itemId; }

    // Asks the processor to fetch where the item's position, flags and selection are held, for
    // a loop over many items about to reach them: the first lines of Qt's state for the item
    // up to its graphics effect, which every repaint request reads, and the line with its
    // selected, visible and enabled bits (measured on Qt 6.4, whose state is aligned to 16
    // bytes, not to a cache line; on another layout the fetch is only wasted, never wrong).
    void prefetchState() const
    {
#if defined(__GNUC__)
        const char *state = reinterpret_cast<const char *>(d_ptr.data());
        __builtin_prefetch(state);
        __builtin_prefetch(state + 64);
        __builtin_prefetch(state + 128);
        __builtin_prefetch(state + 184);
        __builtin_prefetch(state + 352);
#endif
    }

    // Where the item was last placed by its creator, the file reader or a move command. A move
    // takes it as the old position, so a drag can always be undone to the last committed place.
    QPointF committedPos() const { return m_committedPos; }
    void setCommittedPos(const QPointF &position) { m_committedPos = position; }

    // Puts the item exactly at the position, past the axis locks and the grid, for positions
    // that were filtered once already or must be kept as they are: a stored map, an undo or
    // redo of a move. Moves are reported as for any other change of position.
    void placeExactly(const QPointF &position);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // The nearest grid point: each coordinate is rounded to a whole pixel, halves away from zero,
    // then to the nearest multiple of 16, halves away from zero. Values beyond the int range
    // (and infinities) give the outermost grid point inside it; NaN gives 0.
    static QPoint snapToGrid(const QPointF &point);

protected:
    enum class WholePixel {
        HalfAwayFromZero, // the base filter, gateways and snapToGrid
        TowardZero,       // fixtures
    };

    // One coordinate on the grid, whole pixels taken as given.
    static int snapCoordinate(double value, WholePixel wholePixel);

    // A proposed position adjusted as the display flags ask: the X-axis lock keeps the current y,
    // the Y-axis lock keeps the current x, then snapping puts both coordinates on the grid.
    QPointF filterPosition(const QPointF &proposed, WholePixel wholePixel) const;

    // The rectangle moved so that its centre lies at the item's position.
    QRectF rectCentredOnPosition() const;

    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

    // Set once by whoever makes the item; a marker made ahead gets its id when it is taken.
    friend class FixtureMarkerStock;
    quint32 m_itemId;
    // Set while placeExactly moves the item: the position filter then lets the position pass.
    bool m_placingExactly = false;
    QRectF m_rect;
    QPointF m_committedPos;
    QPen m_pen;
    QPen m_outlinePen;
    QColor m_color;
    QColor m_highlightColor;
};
