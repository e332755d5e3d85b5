#pragma once

#include <QGenericPlugin>

// Lets the end-to-end tests drive the unchanged program: Qt loads this input plugin when
// QT_QPA_GENERIC_PLUGINS names "varnexzdriver" and QT_PLUGIN_PATH holds its folder. The driver
// it makes plays the steps of VARNEXZ_DRIVER_STEPS and writes what it saw to the file named by
// VARNEXZ_DRIVER_REPORT.
class ProgramDriverPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "ProgramDriverPlugin.json")

public:
    QObject *create(const QString &key, const QString &specification) override;
};
