#pragma once

#include <QString>

// One channel entry of the update service's answer: the release offered on one channel.
class UpdateItem
{
public:
    QString id;
    QString name;
    QString latestVersion;
    QString fileUrl;
    QString md5Hash;
    bool isPublic = false;
};
