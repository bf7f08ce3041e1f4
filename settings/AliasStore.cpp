#include "AliasStore.h"

#include "IniTextCodec.h"
#include "LogCategory.h"

#include <QDebug>
#include <QFile>
#include <QSettings>

const char *const AliasStore::FileName = "AliasConfig.ini";

namespace {

const QString InputGroup = QStringLiteral("InputAlias");
const QString OutputGroup = QStringLiteral("OutputAlias");
// The default names are the device's own words and are not translated.
const QString InputWord = QStringLiteral("输入通道");
const QString OutputWord = QStringLiteral("输出通道");

QString defaultName(const QString &word, int number)
{
    return QStringLiteral("%1 %2").arg(word).arg(number);
}

QString keyOf(const QString &group, int i)
{
    return QStringLiteral("%1/%2").arg(group).arg(i + 1);
}

bool isOwnName(const QString &alias, const QString &defaultAlias)
{
    return !alias.isEmpty() && alias != defaultAlias;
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
        inputs = createDefaults(InputGroup, InputWord);
        outputs = createDefaults(OutputGroup, OutputWord);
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
    return setAlias(inputs, InputGroup, i, text, ifUnwritten);
}

bool AliasStore::setOutputAlias(int i, const QString &text, IfUnwritten ifUnwritten)
{
    return setAlias(outputs, OutputGroup, i, text, ifUnwritten);
}

QString AliasStore::defaultInputAlias(int i) { return defaultName(InputWord, i + 1); }
QString AliasStore::defaultOutputAlias(int i) { return defaultName(OutputWord, i + 1); }
bool AliasStore::isInputRenamed(int i) const { return isOwnName(inputAlias(i), defaultInputAlias(i)); }
bool AliasStore::isOutputRenamed(int i) const { return isOwnName(outputAlias(i), defaultOutputAlias(i)); }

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
    QStringList aliases;
    file.beginGroup(group);
    for (int n = 1; n <= ChannelCount; ++n)
        aliases << file.value(QString::number(n)).toString(); // a missing key reads as empty
    file.endGroup();
    return aliases;
}

void AliasStore::readFile(QStringList &inputs, QStringList &outputs)
{
    inputs.clear();
    outputs.clear();
    if (!QFile::exists(QString::fromLatin1(FileName))) {
        for (int i = 0; i < ChannelCount; ++i) {
            inputs << defaultInputAlias(i);
            outputs << defaultOutputAlias(i);
        }
        return;
    }
    QSettings file(QString::fromLatin1(FileName), QSettings::IniFormat);
    file.setIniCodec(IniTextCodec::instance());
    inputs = load(file, InputGroup);
    outputs = load(file, OutputGroup);
}

QStringList AliasStore::createDefaults(const QString &group, const QString &word)
{
    QStringList aliases;
    settings->beginGroup(group);
    for (int n = 1; n <= ChannelCount; ++n) {
        const QString text = defaultName(word, n);
        settings->setValue(QString::number(n), text);
        aliases << text;
    }
    settings->sync();
    settings->endGroup();
    return aliases;
}

// What another program wrote meanwhile stays: only keys the file lacks are filled in (so the file
// names every channel), and renames that could not be written are tried again.
void AliasStore::saveAtEnd()
{
    settings->sync(); // takes in the file as it is now
    fillMissing(InputGroup, inputs);
    fillMissing(OutputGroup, outputs);
    for (auto it = unwritten.cbegin(); it != unwritten.cend(); ++it)
        settings->setValue(it.key(), it.value());
}

void AliasStore::fillMissing(const QString &group, const QStringList &aliases)
{
    for (int n = 1; n <= ChannelCount; ++n) {
        const QString key = QStringLiteral("%1/%2").arg(group).arg(n);
        if (!settings->contains(key))
            settings->setValue(key, aliases.at(n - 1));
    }
}
