#include "AliasStore.h"

#include "LogCategory.h"

#include <QFile>
#include <QSettings>

const char *const AliasStore::FileName = "AliasConfig.ini";

namespace {

const QString InputGroup = QStringLiteral("InputAlias");
const QString OutputGroup = QStringLiteral("OutputAlias");
// The default names are the device's own words and are not translated.
const QString InputWord = QStringLiteral("输入通道");
const QString OutputWord = QStringLiteral("输出通道");

void replaceAt(QStringList &list, int i, const QString &text)
{
    if (i >= 0 && i < list.size())
        list[i] = text;
}

} // namespace

AliasStore::AliasStore()
    : settings(new QSettings(QString::fromLatin1(FileName), QSettings::IniFormat))
{
    settings->setIniCodec("UTF-8");
    if (QFile::exists(QString::fromLatin1(FileName))) {
        qCDebug(lcMatrix) << "load file";
        inputs = load(InputGroup);
        outputs = load(OutputGroup);
    } else {
        qCDebug(lcMatrix) << "create file";
        inputs = createDefaults(InputGroup, InputWord);
        outputs = createDefaults(OutputGroup, OutputWord);
    }
}

AliasStore::~AliasStore()
{
    save(InputGroup, inputs);
    save(OutputGroup, outputs);
    delete settings; // writes the file
}

QString AliasStore::inputAlias(int i) const { return inputs.value(i); }
QString AliasStore::outputAlias(int i) const { return outputs.value(i); }
void AliasStore::setInputAlias(int i, const QString &text) { replaceAt(inputs, i, text); }
void AliasStore::setOutputAlias(int i, const QString &text) { replaceAt(outputs, i, text); }

QStringList AliasStore::load(const QString &group) const
{
    QStringList aliases;
    settings->beginGroup(group);
    for (int n = 1; n <= ChannelCount; ++n)
        aliases << settings->value(QString::number(n)).toString(); // a missing key reads as empty
    settings->endGroup();
    return aliases;
}

QStringList AliasStore::createDefaults(const QString &group, const QString &word)
{
    QStringList aliases;
    settings->beginGroup(group);
    for (int n = 1; n <= ChannelCount; ++n) {
        const QString text = QStringLiteral("%1 %2").arg(word).arg(n);
        settings->setValue(QString::number(n), text);
        aliases << text;
    }
    settings->sync();
    settings->endGroup();
    return aliases;
}

void AliasStore::save(const QString &group, const QStringList &aliases)
{
    settings->beginGroup(group);
    for (int n = 1; n <= ChannelCount; ++n)
        settings->setValue(QString::number(n), aliases.at(n - 1));
    settings->endGroup();
}
