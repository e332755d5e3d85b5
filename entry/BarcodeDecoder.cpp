#include "BarcodeDecoder.h"

#include <QImage>

#include <ZXing/ReadBarcode.h>

QStringList BarcodeDecoder::decodeImage(const QImage &image) const
{
    QStringList texts;
    ZXing::BarcodeFormats formats;
    if (m_formats & DecoderFormat_QR_CODE)
        formats |= ZXing::BarcodeFormat::QRCode;
    if (m_formats & DecoderFormat_EAN_13)
        formats |= ZXing::BarcodeFormat::EAN13;
    if (m_formats & DecoderFormat_CODE_128)
        formats |= ZXing::BarcodeFormat::Code128;
    // An empty format set would mean every format to the reader.
    if (image.isNull() || formats.empty())
        return texts;

    // Luminance is all the reader looks at; converting here keeps the pixel layout ours.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(m_tryHarder.testFlag(TryHarderBehaviour_ThoroughScanning));
    hints.setTryRotate(m_tryHarder.testFlag(TryHarderBehaviour_Rotate));

    const ZXing::Results results = ZXing::ReadBarcodes(view, hints);
    for (const ZXing::Result &result : results) {
        if (result.isValid())
            texts.append(QString::fromStdString(result.text()));
    }
    return texts;
}
