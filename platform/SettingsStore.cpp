#include "platform/SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariant>

#include <algorithm>

namespace platform
{

namespace
{

bool Oversized(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.isFile() && info.size() > TSettingsStore::MaxFileSize;
}

// The file QSettings gives organisation/application in the user scope, found without
// reading it: the settings class reads a file as soon as it is opened. A name beside it,
// which no one uses, tells the folder.
QString UserFileName(const QString& organisation, const QString& application)
{
    const QFileInfo beside(QSettings(QSettings::NativeFormat, QSettings::UserScope, organisation,
                                     application + QStringLiteral("~"))
                               .fileName());
    return beside.path() + QLatin1Char('/') + application + QLatin1Char('.') + beside.suffix();
}

} // namespace

TSettingsStore::TSettingsStore(const QString& organisation, const QString& application, const QString& group)
{
    const QString fileName = UserFileName(organisation, application);
    if (Oversized(fileName))
        OpenInPlaceOf(fileName);
    else
        FSettings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organisation,
                                                application);
    FSettings->setAtomicSyncRequired(true);
    FSettings->beginGroup(group);
}

TSettingsStore::TSettingsStore(const QString& fileName, const QString& group)
{
    if (Oversized(fileName))
        OpenInPlaceOf(fileName);
    else
        FSettings = std::make_unique<QSettings>(fileName, QSettings::NativeFormat);
    // A save goes to a temporary file that replaces the old one; never written in place.
    FSettings->setAtomicSyncRequired(true);
    FSettings->beginGroup(group);
}

void TSettingsStore::OpenInPlaceOf(const QString& fileName)
{
    FReplaced = fileName;
    FStandIn = std::make_unique<QTemporaryFile>();
    if (FStandIn->open())
        FStandIn->close();
    FSettings = std::make_unique<QSettings>(FStandIn->fileName(), QSettings::NativeFormat);
}

TSettingsStore::~TSettingsStore()
{
    FSettings->endGroup();
}

std::optional<int> TSettingsStore::TryReadInteger(const QString& name) const
{
    const QVariant value = FSettings->value(name);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // A 32-bit value of another store is taken bit for bit.
        return static_cast<int>(value.toLongLong());
    case QMetaType::QString: {
        bool ok = false;
        const int number = value.toString().trimmed().toInt(&ok, 10);
        if (ok)
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

int TSettingsStore::ReadInteger(const QString& name, int defaultValue) const
{
    return TryReadInteger(name).value_or(defaultValue);
}

bool TSettingsStore::ReadBool(const QString& name, bool defaultValue) const
{
    const std::optional<int> number = TryReadInteger(name);
    return number ? *number != 0 : defaultValue;
}

QString TSettingsStore::ReadString(const QString& name, const QString& defaultValue) const
{
    const QVariant value = FSettings->value(name);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        // An unquoted text with commas, as a person editing the file would write it.
        return value.toStringList().join(QStringLiteral(", "));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    default:
        return defaultValue;
    }
}

void TSettingsStore::WriteInteger(const QString& name, int value)
{
    FSettings->setValue(name, value);
}

void TSettingsStore::WriteBool(const QString& name, bool value)
{
    FSettings->setValue(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TSettingsStore::WriteString(const QString& name, const QString& value)
{
    FSettings->setValue(name, value);
}

bool TSettingsStore::Flush()
{
    FSettings->sync();
    if (FSettings->status() == QSettings::AccessError)
        return false;
    if (FReplaced.isEmpty())
        return true;
    // What was written replaces the oversized file as a whole, as the settings class
    // replaces its own: through a new file beside it, never written in place.
    QFile written(FSettings->fileName());
    QSaveFile replacement(FReplaced);
    replacement.setDirectWriteFallback(false);
    if (!written.open(QIODevice::ReadOnly) || !replacement.open(QIODevice::WriteOnly))
        return false;
    replacement.write(written.readAll());
    return replacement.commit();
}

bool TSettingsStore::CanReplace() const
{
    const QString fileName = FileName();
    QFileInfo folder(QFileInfo(fileName).absolutePath());
    if (!folder.exists()) {
        // The folders are made at the first save: the nearest one there must take them.
        while (!folder.exists() && !folder.isRoot())
            folder.setFile(folder.absolutePath());
        return folder.isDir() && folder.isWritable();
    }
    QSaveFile probe(fileName);
    probe.setDirectWriteFallback(false);
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.cancelWriting();
    return true;
}

QString TSettingsStore::FileName() const
{
    return FReplaced.isEmpty() ? FSettings->fileName() : FReplaced;
}

QString TSettingsStore::ProgramName(const QString& programPath)
{
    const qsizetype slash = std::max(
        programPath.lastIndexOf(QLatin1Char('/')),
        std::max(programPath.lastIndexOf(QLatin1Char('\\')), programPath.lastIndexOf(QLatin1Char(':'))));
    QString name = programPath.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

} // namespace platform
