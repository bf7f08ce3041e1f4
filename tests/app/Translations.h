#pragma once

#include <QStringList>

// What the shipped translations say for the texts the app tests look at, by language number
// (0 Simplified Chinese, 1 Traditional Chinese, 2 English, the untranslated source).
struct LanguageTexts
{
    QStringList menu;          // "Language", "Matrix ID", "Presets…", "Remote control", "Pair a device…", polling, "Copyright"
    QStringList aliasButtons;  // "OK", "Cancel"
    QString aliasDefaultLabel; // "Default", after a language change
    QString aliasNewLabel;     // "New"
};

inline LanguageTexts languageTexts(int language)
{
    switch (language) {
    case 0: return {{"语言", "矩阵 ID", "预设…", "远程控制", "配对设备…", "每 10 秒读回路由", "版权信息"}, {"确定", "取消"}, "默认值", "新值"};
    case 1: return {{"語言", "矩陣 ID", "預設組…", "遠端控制", "配對裝置…", "每 10 秒讀回路由", "版權資訊"}, {"確定", "取消"}, "預設值", "新值"};
    default: return {{"Language", "Matrix ID", "Presets…", "Remote control", "Pair a device…", "Read the routes back every 10 s", "Copyright"}, {"OK", "Cancel"}, "Default", "New"};
    }
}

// The language entries of the title bar: each language's own name, never translated.
inline QStringList languageNames() { return {"简体中文", "繁體中文", "English"}; }
