<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CAliasSetting</name>
    <message>
        <source>Defualt</source>
        <translation>默认值</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新值</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Scene Alias</source>
        <translation>场景别名</translation>
    </message>
    <message>
        <source>Scene</source>
        <translation>场景</translation>
    </message>
    <message>
        <source>Matrix In Alias</source>
        <translation>矩阵输入别名</translation>
    </message>
    <message>
        <source>Matrix In</source>
        <translation>矩阵输入</translation>
    </message>
    <message>
        <source>Matrix Out Alias</source>
        <translation>矩阵输出别名</translation>
    </message>
    <message>
        <source>Matrix Out</source>
        <translation>矩阵输出</translation>
    </message>
    <message>
        <source>Matrix ID Setting</source>
        <translation>矩阵 ID 设置</translation>
    </message>
    <message>
        <source>Matrix ID</source>
        <translation>矩阵 ID</translation>
    </message>
    <message>
        <source>IP Card Alias</source>
        <translation>网卡别名</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认值</translation>
    </message>
</context>
<context>
    <name>CTitleFrame</name>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Matrix ID</source>
        <translation>矩阵 ID</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>版权信息</translation>
    </message>
</context>
</TS>
