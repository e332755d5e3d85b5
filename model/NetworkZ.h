#pragma once

#include "KSItem.h"

// One of the 128 radio networks. A network is named "Z", a letter from A to H and a number from
// 01 to 16: 'ZA01' to 'ZH16'; each gateway serves one of them.
class NetworkZ : public KSItem
{
    Q_OBJECT

public:
    explicit NetworkZ(QObject *parent = nullptr);

    // 1 to 8 for A to H; 0 while unset.
    quint32 m_letter = 0;
    // 1 to 16; 0 while unset.
    quint32 m_number = 0;
    // The gateway serving the network; 0 for none.
    quint32 m_gatewaySN = 0;
    QString m_description;

    // The network's name, or an empty string when the letter or the number is out of range.
    static QString networkName(int letter, int number);

    // Takes a network name apart. The first character is not examined; the second must be one of
    // "A" to "H" (upper case) and the rest an unsigned decimal number from 1 to 16, so 'ZA1' and
    // 'ZA001' are accepted. False, with the results untouched, when either result is missing or
    // the name is not valid.
    static bool parseNetworkName(const QString &name, unsigned *letter, unsigned *number);
    static bool isValidNetworkName(const QString &name);
    // Whether two names denote the same network: both valid and equal as (letter, number), so
    // 'ZA1' and 'ZA01' are one network. Stored spellings stay as they were written; every check
    // that a network is taken compares through this.
    static bool isSameNetwork(const QString &first, const QString &second);

protected:
    bool toElementWorker(XmlElementSink &sink, int version) override;
    TSModel::TSOpenStatus fromDomElementWorker(TSModel *document, int version, bool flag) override;
};
