#include "DeviceTypeCatalogue.h"

#include "LogRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStandardPaths>
#include <QtGlobal>

#include <cmath>

QList<DeviceType> deviceTypes;
QStringList deviceAttributes;
int deviceTypesVersion = 0;
int deviceAttributesVersion = 0;

namespace {

const char typesFileName[] = "mapdevicetypes.json";
const char attributesFileName[] = "mapdeviceattributes.json";

QString &shippedFolderOverride()
{
    static QString folder;
    return folder;
}

// The text of an attribute value that marks a capability: true, or a count of at least one.
// Everything else (false, zero, negatives, fractions, strings, null, arrays, objects) means the
// device does not have it, so it gives no pair.
bool attributeValueText(const QJsonValue &value, QString *text)
{
    if (value.isBool()) {
        if (!value.toBool())
            return false;
        *text = QStringLiteral("true");
        return true;
    }
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < 1.0 || std::floor(number) != number)
        return false;
    // Whole numbers that fit are written from the integer so that large counts keep every digit.
    if (number < 9007199254740992.0) // 2^53: every whole double below it converts exactly
        *text = QString::number(static_cast<qint64>(number));
    else
        *text = QString::number(number, 'f', 0);
    return true;
}

} // namespace

bool libraryInit()
{
    return platformmap_init(2);
}

bool platformmap_init(unsigned int flags)
{
    QString typesName = QString::fromLatin1(typesFileName);
    QString typesPath = platformmap_get_path_to_data_file(typesName, flags);
    if (!load_device_types(typesPath, deviceTypesVersion, deviceTypes))
        LOG(1) << "load_device_types failed for" << typesPath;

    QString attributesName = QString::fromLatin1(attributesFileName);
    QString attributesPath = platformmap_get_path_to_data_file(attributesName, flags);
    if (!load_device_attributes(attributesPath, deviceAttributesVersion, deviceAttributes))
        LOG(1) << "load_device_attributes failed for" << attributesPath;

    // False tells start-up to go on; a catalogue that failed to load is only logged.
    return false;
}

QString platformmap_create_application_data_location_if_necessary()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString path = base + QDir::separator() + QStringLiteral("VarnexZ");
    // Without a generic data location the path would point at the root of the file system.
    if (base.isEmpty()) {
        LOG(1) << "Unable to create" << path;
        return QString();
    }
    if (QFileInfo(path).isDir())
        return path;
    // The generic data folder itself may not exist yet on a fresh account.
    if (QDir().mkpath(path)) {
        LOG(1) << "Created" << path;
        return path;
    }
    LOG(1) << "Unable to create" << path;
    return QString();
}

QString platformmap_get_shipped_path(QString name)
{
    const QString &folder = shippedFolderOverride();
    return (folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder)
           + QLatin1Char('/') + name;
}

void setShippedCatalogueFolderForTesting(const QString &folder)
{
    shippedFolderOverride() = folder;
}

QString platformmap_get_path_to_data_file(QString &name, unsigned int flags)
{
    Q_UNUSED(flags);
    const QString dataFolder = platformmap_create_application_data_location_if_necessary();
    const QString shippedPath = platformmap_get_shipped_path(name);
    if (dataFolder.isEmpty()) {
        // With no folder of our own there is nowhere to keep a copy: read the shipped file where
        // it is rather than writing beside the root of the file system.
        LOG(1) << "No data folder, loading bundled file directly:" << shippedPath;
        return shippedPath;
    }
    const QString userPath = dataFolder + QDir::separator() + name;

    const int userVersion = json_file_get_version(userPath);
    const int shippedVersion = json_file_get_version(shippedPath);
    LOG(500) << "User's  file version for" << userPath << "is:" << userVersion;
    LOG(500) << "Bundled file version:" << shippedPath << "is:" << shippedVersion;

    // Only a higher version replaces the user's copy, even one the user has edited.
    if (shippedVersion > userVersion) {
        if (QFile::exists(shippedPath)) {
            if (QFile::exists(userPath) && !QFile::remove(userPath))
                LOG(1) << "Bug: Failed to delete old file at:" << userPath;
            QFile shipped(shippedPath);
            if (shipped.copy(userPath)) {
                LOG(100) << "Bundled file moved to:" << userPath;
            } else {
                LOG(100) << "Bug: Failed to move bundled file to:" << userPath;
                LOG(100) << "Error:" << static_cast<int>(shipped.error());
                // The old copy may be gone already; the shipped file is better than nothing.
                if (!QFileInfo(userPath).isFile())
                    return shippedPath;
            }
        } else {
            LOG(1) << "BUG: Bundled file not found at:" << shippedPath;
        }
    }
    return userPath;
}

int json_file_get_version(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        LOG(1) << "Failed to open file:" << file.errorString();
        return -1;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        LOG(1) << "Invalid JSON format";
        return -1;
    }
    return document.object().value(QLatin1String("Version")).toInt(-1);
}

bool load_device_types(QString &path, int &version, QList<DeviceType> &types)
{
    version = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG(1) << "open failed:" << path;
        LOG(1) << "open error: " << file.errorString();
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isNull()) {
        qWarning("Failed to create JSON doc.");
        return false;
    }
    if (!document.isObject()) {
        qWarning("JSON is not an object.");
        return false;
    }
    const QJsonObject root = document.object();
    version = root.value(QLatin1String("Version")).toInt(0);

    const QJsonArray typeArray = root.value(QLatin1String("Types")).toArray();
    for (const QJsonValue &element : typeArray) {
        const QJsonObject typeObject = element.toObject();
        DeviceType type;
        type.name = typeObject.value(QLatin1String("name")).toString();
        const QJsonObject attributes = typeObject.value(QLatin1String("attributes")).toObject();
        for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it) {
            QString text;
            if (attributeValueText(it.value(), &text))
                type.attributes.append(qMakePair(it.key(), text));
        }
        types.append(type);
    }
    return true;
}

bool load_device_attributes(QString &path, int &version, QList<QString> &attributes)
{
    version = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        LOG(1) << "Failed to open file:" << file.errorString();
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isNull()) {
        LOG(1) << "Error: Failed to parse JSON!";
        return false;
    }
    if (!document.isObject()) {
        LOG(1) << "Invalid JSON format";
        return false;
    }
    const QJsonObject root = document.object();
    const QJsonValue versionValue = root.value(QLatin1String("Version"));
    if (!versionValue.isDouble()) {
        LOG(1) << "Version key missing or invalid";
        return false;
    }
    version = versionValue.toInt(0);
    LOG(100) << "attributes_version:" << version;

    const QJsonValue list = root.value(QLatin1String("Attributes"));
    if (!list.isArray()) {
        LOG(1) << "Attributes key missing or not an array";
        return false;
    }
    attributes.clear();
    const QJsonArray names = list.toArray();
    attributes.reserve(names.size());
    for (const QJsonValue &name : names)
        attributes.append(name.toString());
    return true;
}
