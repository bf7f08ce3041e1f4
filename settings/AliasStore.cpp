#include "AliasStore.h"

#include "IniTextCodec.h"
#include "LogCategory.h"
#include "PortDefaults.h"

#include <QDebug>
#include <QFile>
#include <QSettings>

const char *const AliasStore::FileName = "AliasConfig.ini";

namespace {

const QString InputGroup = QStringLiteral("InputAlias");
const QString OutputGroup = QStringLiteral("OutputAlias");

QString keyOf(const QString &group, int i)
{
    return QStringLiteral("%1/%2").arg(group).arg(i + 1);
}

} // namespace

AliasStore::AliasStore()
    : settings(new QSettings(QString::fromLatin1(FileName), QSettings::IniFormat))
{
    settings->setIniCodec(IniTextCodec::instance());
    if (QFile::exists(QString::fromLatin1(FileName))) {
        qCDebug(lcMatrix) << "load file";
        inputs = load(*settings, InputGroup);
        outputs = load(*settings, OutputGroup);
    } else {
        qCDebug(lcMatrix) << "create file";
        inputs = createEmpty(InputGroup);
        outputs = createEmpty(OutputGroup);
    }
}

AliasStore::~AliasStore()
{
    saveAtEnd();
    delete settings; // writes the file
}

QString AliasStore::inputAlias(int i) const { return inputs.value(i); }
QString AliasStore::outputAlias(int i) const { return outputs.value(i); }

bool AliasStore::setInputAlias(int i, const QString &text, IfUnwritten ifUnwritten)
{
    return setAlias(inputs, InputGroup, i, PortDefaults::ownName(true, i, text), ifUnwritten);
}

bool AliasStore::setOutputAlias(int i, const QString &text, IfUnwritten ifUnwritten)
{
    return setAlias(outputs, OutputGroup, i, PortDefaults::ownName(false, i, text), ifUnwritten);
}

QString AliasStore::defaultInputAlias(int i) { return PortDefaults::name(true, i, PortDefaults::english()); }
QString AliasStore::defaultOutputAlias(int i) { return PortDefaults::name(false, i, PortDefaults::english()); }
bool AliasStore::isInputRenamed(int i) const { return !inputAlias(i).isEmpty(); }
bool AliasStore::isOutputRenamed(int i) const { return !outputAlias(i).isEmpty(); }

bool AliasStore::setAlias(QStringList &aliases, const QString &group, int i, const QString &text, IfUnwritten ifUnwritten)
{
    if (i < 0 || i >= aliases.size())
        return false;
    const QString before = aliases.at(i);
    const QString key = keyOf(group, i);
    aliases[i] = text;
    if (writeAtOnce(key, text, ifUnwritten))
        return true;
    if (ifUnwritten == IfUnwritten::Refuse)
        aliases[i] = before;
    return false;
}

// A settings object of its own, so its status tells about this write alone.
bool AliasStore::writeAtOnce(const QString &key, const QString &text, IfUnwritten ifUnwritten)
{
    QSettings file(QString::fromLatin1(FileName), QSettings::IniFormat);
    file.setIniCodec(IniTextCodec::instance());
    file.setAtomicSyncRequired(true); // a temporary file replaces the old one, never in place
    const QVariant inFile = file.value(key);
    clearStandIns(file);
    file.setValue(key, text);
    file.sync();
    if (file.status() == QSettings::NoError) {
        unwritten.remove(key);
        return true;
    }
    qCDebug(lcMatrix) << "alias not written to" << FileName << file.status();
    if (ifUnwritten == IfUnwritten::KeepAndRetry) {
        unwritten.insert(key, text);
        return false;
    }
    // Every settings object of the process shares the file's pending changes: a refused rename
    // must not stay among them, to be written by the next sync that succeeds.
    if (inFile.isValid())
        file.setValue(key, inFile);
    else
        file.remove(key);
    return false;
}

QStringList AliasStore::load(QSettings &file, const QString &group)
{
    const bool input = group == InputGroup;
    QStringList aliases;
    file.beginGroup(group);
    for (int i = 0; i < ChannelCount; ++i) {
        // A missing key reads as empty.
        aliases << PortDefaults::ownName(input, i, file.value(QString::number(i + 1)).toString());
    }
    file.endGroup();
    return aliases;
}

void AliasStore::readFile(QStringList &inputs, QStringList &outputs)
{
    inputs.clear();
    outputs.clear();
    if (QFile::exists(QString::fromLatin1(FileName))) {
        QSettings file(QString::fromLatin1(FileName), QSettings::IniFormat);
        file.setIniCodec(IniTextCodec::instance());
        inputs = load(file, InputGroup);
        outputs = load(file, OutputGroup);
    } else {
        for (int i = 0; i < ChannelCount; ++i)
            inputs << QString();
        outputs = inputs;
    }
    for (int i = 0; i < ChannelCount; ++i) {
        if (inputs.at(i).isEmpty())
            inputs[i] = defaultInputAlias(i);
        if (outputs.at(i).isEmpty())
            outputs[i] = defaultOutputAlias(i);
    }
}

// Every key is there from the start, so the file shows which names it can hold.
QStringList AliasStore::createEmpty(const QString &group)
{
    settings->beginGroup(group);
    for (int n = 1; n <= ChannelCount; ++n)
        settings->setValue(QString::number(n), QString());
    settings->sync();
    settings->endGroup();
    QStringList aliases;
    for (int n = 1; n <= ChannelCount; ++n)
        aliases << QString();
    return aliases;
}

void AliasStore::clearStandIns(QSettings &file)
{
    for (const QString &group : {InputGroup, OutputGroup}) {
        for (int i = 0; i < ChannelCount; ++i) {
            const QString key = keyOf(group, i);
            const QString stored = file.value(key).toString();
            if (!stored.isEmpty() && PortDefaults::isUnnamed(group == InputGroup, i, stored))
                file.setValue(key, QString());
        }
    }
}

// What another program wrote meanwhile stays: only keys the file lacks are filled in (so the file
// names every channel), and renames that could not be written are tried again.
void AliasStore::saveAtEnd()
{
    settings->sync(); // takes in the file as it is now
    const bool missingKeys = fillMissing(InputGroup, inputs) | fillMissing(OutputGroup, outputs); // both groups
    for (auto it = unwritten.cbegin(); it != unwritten.cend(); ++it)
        settings->setValue(it.key(), it.value());
    if (!unwritten.isEmpty() || missingKeys)
        clearStandIns(*settings);
}

bool AliasStore::fillMissing(const QString &group, const QStringList &aliases)
{
    bool filled = false;
    for (int i = 0; i < ChannelCount; ++i) {
        const QString key = keyOf(group, i);
        if (!settings->contains(key)) {
            settings->setValue(key, aliases.at(i));
            filled = true;
        }
    }
    return filled;
}
