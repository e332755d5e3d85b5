#include "AutoUpdater.h"

AutoUpdater::AutoUpdater(QObject *parent)
    : QObject(parent)
{
}

AutoUpdater::~AutoUpdater() = default;
