<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>CAliasSetting</name>
    <message>
        <source>Defualt</source>
        <translation>預設值</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新值</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Scene Alias</source>
        <translation>場景別名</translation>
    </message>
    <message>
        <source>Scene</source>
        <translation>場景</translation>
    </message>
    <message>
        <source>Matrix In Alias</source>
        <translation>矩陣輸入別名</translation>
    </message>
    <message>
        <source>Matrix In</source>
        <translation>矩陣輸入</translation>
    </message>
    <message>
        <source>Matrix Out Alias</source>
        <translation>矩陣輸出別名</translation>
    </message>
    <message>
        <source>Matrix Out</source>
        <translation>矩陣輸出</translation>
    </message>
    <message>
        <source>Matrix ID Setting</source>
        <translation>矩陣 ID 設定</translation>
    </message>
    <message>
        <source>Matrix ID</source>
        <translation>矩陣 ID</translation>
    </message>
    <message>
        <source>IP Card Alias</source>
        <translation>網卡別名</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>預設值</translation>
    </message>
</context>
<context>
    <name>CTitleFrame</name>
    <message>
        <source>Language</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>Matrix ID</source>
        <translation>矩陣 ID</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>版權資訊</translation>
    </message>
</context>
</TS>
