<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>CAliasSetting</name>
    <message>
        <source>Default</source>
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
</context>
<context>
    <name>CConfigIPDlg</name>
    <message>
        <source>Net Setting</source>
        <translation>網路設定</translation>
    </message>
    <message>
        <source>ip</source>
        <translation>IP 位址</translation>
    </message>
    <message>
        <source>port</source>
        <translation>連接埠</translation>
    </message>
    <message>
        <source>subnet</source>
        <translation>子網路遮罩</translation>
    </message>
    <message>
        <source>gateway</source>
        <translation>閘道</translation>
    </message>
    <message>
        <source>mac</source>
        <translation>MAC 位址</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>CConnectFrame</name>
    <message>
        <source>Com Setting</source>
        <translation>串列埠設定</translation>
    </message>
    <message>
        <source>Com</source>
        <translation>串列埠</translation>
    </message>
    <message>
        <source>Baud</source>
        <translation>鮑率</translation>
    </message>
    <message>
        <source>Net Setting</source>
        <translation>網路設定</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>埠號</translation>
    </message>
    <message>
        <source>Get</source>
        <translation>讀取</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全選</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>恢復預設</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Set Alias</source>
        <translation>設定別名</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>輸出解析度</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>disconnect</source>
        <translation>中斷連線</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>連線</translation>
    </message>
    <message>
        <source>Alias</source>
        <translation>別名</translation>
    </message>
</context>
<context>
    <name>CDebugerFrame</name>
    <message>
        <source>Test code</source>
        <translation>測試指令</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>十六進位</translation>
    </message>
    <message>
        <source>send</source>
        <translation>傳送</translation>
    </message>
</context>
<context>
    <name>CSwitcherFrame</name>
    <message>
        <source>Rename</source>
        <translation>重新命名</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>輸入</translation>
    </message>
    <message>
        <source>Matrix In</source>
        <translation>矩陣輸入</translation>
    </message>
    <message>
        <source>4 Channels</source>
        <translation>4 通道</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>輸出</translation>
    </message>
    <message>
        <source>Matrix Out</source>
        <translation>矩陣輸出</translation>
    </message>
    <message>
        <source>Switch</source>
        <translation>切換</translation>
    </message>
    <message>
        <source>Switch All</source>
        <translation>全部切換</translation>
    </message>
    <message>
        <source>One By One</source>
        <translation>一對一</translation>
    </message>
    <message>
        <source>Send the ticked input to the ticked outputs (%1)</source>
        <translation>將勾選的輸入切換到勾選的輸出（%1）</translation>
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
<context>
    <name>spliceframe</name>
    <message>
        <source>Input Signals</source>
        <translation>輸入訊號</translation>
    </message>
    <message>
        <source>Splice Model</source>
        <translation>拼接模式</translation>
    </message>
    <message>
        <source>Splice Address</source>
        <translation>拼接位址</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>音訊</translation>
    </message>
    <message>
        <source>Column</source>
        <translation>行數</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>列數</translation>
    </message>
    <message>
        <source>Column Gap</source>
        <translation>行間距</translation>
    </message>
    <message>
        <source>Row Gap</source>
        <translation>列間距</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開啟</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>physical address</source>
        <translation>實體位址</translation>
    </message>
    <message>
        <source>Software address</source>
        <translation>軟體位址</translation>
    </message>
    <message>
        <source>No Turn</source>
        <translation>不旋轉</translation>
    </message>
    <message>
        <source>Turn</source>
        <translation>旋轉</translation>
    </message>
</context>
</TS>
