#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The catalogue of device types a node can have and of the attributes a node can carry. It is
// read once at start-up from the per-user copies of "mapdevicetypes.json" and
// "mapdeviceattributes.json" and never written afterwards.

struct DeviceType
{
    QString name;
    // (key, value text) in the order they were read; values are "true" or a whole number >= 1.
    QList<QPair<QString, QString>> attributes;
};

// Empty, and versions 0, until platformmap_init has run.
extern QList<DeviceType> deviceTypes;
extern QStringList deviceAttributes;
extern int deviceTypesVersion;
extern int deviceAttributesVersion;

// Loads the catalogue; returns platformmap_init(2).
bool libraryInit();

// Refreshes the user copies of both files from the shipped ones and loads them into the globals.
// Always returns false: a file that cannot be loaded is only logged and start-up goes on.
bool platformmap_init(unsigned int flags);

// The path of the user copy of the named file, refreshed first from the shipped copy when that
// carries a higher "Version". When the data folder cannot be made, the shipped copy's path.
QString platformmap_get_path_to_data_file(QString &name, unsigned int flags);

// The per-user data folder, created with any missing parents; empty when it cannot be made.
QString platformmap_create_application_data_location_if_necessary();

// The path of the named file as shipped beside the program.
QString platformmap_get_shipped_path(QString name);

// Makes platformmap_get_shipped_path look in the given folder instead of the program's folder; an
// empty folder restores the program's folder. This exists for tests, whose executables do not sit
// beside the shipped files.
void setShippedCatalogueFolderForTesting(const QString &folder);

// The file's "Version", or -1 when the file cannot be read or has no whole-number version.
int json_file_get_version(QString path);

bool load_device_types(QString &path, int &version, QList<DeviceType> &types);
bool load_device_attributes(QString &path, int &version, QList<QString> &attributes);
