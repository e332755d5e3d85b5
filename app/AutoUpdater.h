#pragma once

#include "UpdateItem.h"

#include <QObject>

// Asks the maker's update service which release each channel offers.
//
// Stand-in: the network request and the parsing of the answer are not built yet. The main window
// owns one and connects its three signals, so that the wiring is in place; nothing sends a
// request and none of the signals is ever emitted, and the Check for Updates command stays
// disabled until the real check exists.
class AutoUpdater : public QObject
{
    Q_OBJECT

public:
    explicit AutoUpdater(QObject *parent = nullptr);
    ~AutoUpdater() override;

Q_SIGNALS:
    void sigUpdateItemFound(UpdateItem &item);
    void sigUpdateCheckFailed();
    void sigUpdateCheckBadHash();
};
