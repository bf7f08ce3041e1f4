#include "PortDefaults.h"

#include "DeviceFacts.h"

namespace {

// The fifth input is the quad view; its name says so rather than carrying a number.
constexpr int QuadInput = DeviceFacts::InputCount - 1;

struct LanguageTexts
{
    const char *code;
    const char *input;  // followed by a blank and the number
    const char *output;
    const char *quad;
    const char *oldInputPrefix;  // what the panel once showed: a prefix right before the number
    const char *oldOutputPrefix;
};

const LanguageTexts Texts[] = {
    {"en", "Input", "Output", "4 Channels", "Matrix In", "Matrix Out"},
    {"zh_CN", "输入", "输出", "4 通道", "矩阵输入", "矩阵输出"},
    {"zh_TW", "輸入", "輸出", "4 通道", "矩陣輸入", "矩陣輸出"},
};

// What earlier versions wrote into a new alias file for every port, the fifth input included.
const char *const StoredInputWord = "输入通道";
const char *const StoredOutputWord = "输出通道";

const LanguageTexts &textsOf(const QString &language)
{
    for (const LanguageTexts &texts : Texts) {
        if (language == QLatin1String(texts.code))
            return texts;
    }
    return Texts[0];
}

QString numbered(const char *word, int number, const char *gap = " ")
{
    return QString::fromUtf8(word) + QString::fromUtf8(gap) + QString::number(number);
}

// Every text that has stood for "no name" on port i: the defaults, a word and the number without
// the blank (the panel's old box texts), and the words earlier versions stored.
QStringList formerTexts(bool input, int i)
{
    const int number = i + 1;
    QStringList texts{numbered(input ? StoredInputWord : StoredOutputWord, number)};
    for (const LanguageTexts &t : Texts) {
        for (const char *word : {input ? t.input : t.output, input ? t.oldInputPrefix : t.oldOutputPrefix}) {
            texts << numbered(word, number) << numbered(word, number, "");
        }
        if (input && i == QuadInput)
            texts << QString::fromUtf8(t.quad);
    }
    return texts;
}

} // namespace

const QStringList &PortDefaults::languages()
{
    static const QStringList codes = [] {
        QStringList list;
        for (const LanguageTexts &texts : Texts)
            list << QLatin1String(texts.code);
        return list;
    }();
    return codes;
}

QString PortDefaults::name(bool input, int i, const QString &language)
{
    const LanguageTexts &texts = textsOf(language);
    if (input && i == QuadInput)
        return QString::fromUtf8(texts.quad);
    return numbered(input ? texts.input : texts.output, i + 1);
}

bool PortDefaults::isUnnamed(bool input, int i, const QString &stored)
{
    return stored.isEmpty() || formerTexts(input, i).contains(stored);
}

QString PortDefaults::ownName(bool input, int i, const QString &stored)
{
    return isUnnamed(input, i, stored) ? QString() : stored;
}
