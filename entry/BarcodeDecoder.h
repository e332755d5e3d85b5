#pragma once

#include <QFlags>
#include <QStringList>

class QImage;

// Reads the barcodes in a camera frame. A thin layer over zxing-cpp that offers the camera
// dialog only what it asks of a decoder: the formats to look for and how hard to look. One
// decoder serves one frame.
class BarcodeDecoder
{
public:
    enum DecoderFormat {
        DecoderFormat_None = 0,
        DecoderFormat_CODE_128 = 0x20,
        DecoderFormat_EAN_13 = 0x100,
        DecoderFormat_QR_CODE = 0x1000,
    };
    Q_DECLARE_FLAGS(DecoderFormats, DecoderFormat)

    enum TryHarderBehaviour {
        TryHarderBehaviour_ThoroughScanning = 0x2,
        TryHarderBehaviour_Rotate = 0x4,
    };
    Q_DECLARE_FLAGS(TryHarderBehaviours, TryHarderBehaviour)

    // The formats to look for; none looks for nothing.
    void setDecoder(DecoderFormats formats) { m_formats = formats; }
    DecoderFormats decoder() const { return m_formats; }
    void setTryHarderType(TryHarderBehaviours behaviours) { m_tryHarder = behaviours; }
    TryHarderBehaviours tryHarderType() const { return m_tryHarder; }

    // The texts of every barcode found in the image, each text once, in the order the reader
    // found them; empty for a null image or an image without a barcode of the formats asked
    // for. A label often carries two codes (a QR code beside an EAN-13), so the caller chooses
    // among them. When the usual reading finds nothing, the image is read once more with one
    // threshold for the whole image, which reads faintly printed labels.
    QStringList decodeImage(const QImage &image) const;

private:
    DecoderFormats m_formats = DecoderFormat_None;
    TryHarderBehaviours m_tryHarder =
        TryHarderBehaviours(TryHarderBehaviour_ThoroughScanning | TryHarderBehaviour_Rotate);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(BarcodeDecoder::DecoderFormats)
Q_DECLARE_OPERATORS_FOR_FLAGS(BarcodeDecoder::TryHarderBehaviours)
