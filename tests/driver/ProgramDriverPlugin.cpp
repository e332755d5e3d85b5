/*
 * Builds the driver only when Qt asks for the varnexzdriver key, in any letter case; the steps
 * come one per line from the environment, with blank lines dropped.
 */
#include "ProgramDriverPlugin.h"

#include "ProgramDriver.h"

QObject *ProgramDriverPlugin::create(const QString &key, const QString &specification)
{
    Q_UNUSED(specification);
    if (key.compare(QLatin1String("varnexzdriver"), Qt::CaseInsensitive) != 0)
        return nullptr;
    const QStringList steps = qEnvironmentVariable("VARNEXZ_DRIVER_STEPS").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return new ProgramDriver(steps, qEnvironmentVariable("VARNEXZ_DRIVER_REPORT"));
}
