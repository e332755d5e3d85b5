#pragma once

#include "KSItem.h"

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>

// The floor-plan image under the map, held as the image file's bytes in base64 so that the map
// file carries the image itself.
// The image data is the element's text; it is held once, as the image data, not also as text
// kept from the file.
class MapBackgroundImage : public KSItem
{
    Q_OBJECT

public:
    explicit MapBackgroundImage(quint32 id, QObject *parent = nullptr);

    quint32 id() const { return m_id; }

    // The image file's bytes, base64-encoded; empty for the placeholder a map without image gets.
    QByteArray imageData() const { return m_imageData; }
    void setImageData(const QByteArray &base64Data) { m_imageData = base64Data; }
    bool hasImageData() const { return !m_imageData.isEmpty(); }

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // "image/png", "image/jpeg" or "image/tiff"; "unknown" until set.
    QString mimeType() const { return m_mimeType; }
    void setMimeType(const QString &mimeType) { m_mimeType = mimeType; }

    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity; }

    // The image's size in pixels and the part of it shown.
    QSize size() const { return m_size; }
    void setSize(const QSize &size) { m_size = size; }
    QRectF clipRect() const { return m_clipRect; }
    void setClipRect(const QRectF &clipRect) { m_clipRect = clipRect; }
    // The extent of the whole map, recorded each time the map is written.
    QRectF mapBounds() const { return m_mapBounds; }
    void setMapBounds(const QRectF &mapBounds) { m_mapBounds = mapBounds; }

protected:
    bool toElementWorker(XmlElementSink &sink, int version) override;
    TSModel::TSOpenStatus fromDomElementWorker(TSModel *document, int version, bool flag) override;

private:
    quint32 m_id;
    QByteArray m_imageData;
    QString m_name;
    QString m_mimeType;
    double m_scale = 1.0;
    double m_opacity = 1.0;
    QSize m_size{0, 0};
    QRectF m_clipRect;
    QRectF m_mapBounds;
};
