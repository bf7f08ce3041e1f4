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
        <translation>連接埠</translation>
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
        <source>connect</source>
        <translation>連線</translation>
    </message>
    <message>
        <source>disconnect</source>
        <translation>中斷連線</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>連線</translation>
    </message>
</context>
<context>
    <name>CDebugerFrame</name>
    <message>
        <source>Tset code</source>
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
        <source>Tick one input first: nothing was sent.</source>
        <translation>請先勾選一個輸入：未傳送任何內容。</translation>
    </message>
    <message>
        <source>Tick at least one output first: nothing was sent.</source>
        <translation>請先至少勾選一個輸出：未傳送任何內容。</translation>
    </message>
    <message>
        <source>The name could not be written to %1; it is kept until the program ends.</source>
        <translation>名稱無法寫入 %1；在程式結束前會一直保留。</translation>
    </message>
    <message>
        <source>4 Ch</source>
        <translation>4通道</translation>
    </message>
    <message>
        <source>In%1</source>
        <translation>輸入%1</translation>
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
    <message>
        <source>The matrix ID must be a whole number from 0 to %1.</source>
        <translation>矩陣 ID 必須是 0 到 %1 之間的整數。</translation>
    </message>
</context>
<context>
    <name>LinkGuard</name>
    <message>
        <source>No link is open: connect first. Nothing was sent.</source>
        <translation>沒有開啟的連線：請先連線。未傳送任何內容。</translation>
    </message>
</context>
<context>
    <name>RouteConfirmation</name>
    <message>
        <source>Output %1 will be set to %2.</source>
        <translation>輸出 %1 將設為 %2。</translation>
    </message>
    <message>
        <source>Outputs %1 will be set to %2.</source>
        <translation>輸出 %1 將設為 %2。</translation>
    </message>
    <message>
        <source>Routes not read</source>
        <translation>未讀取到路由</translation>
    </message>
    <message>
        <source>The device&apos;s routes could not be read on this link. A route sets every output at once, so the outputs you did not tick are set as this panel holds them:</source>
        <translation>此連線上無法讀取裝置的路由。一次切換會同時設定所有輸出，因此未勾選的輸出將依本面板保存的路由設定：</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>傳送</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>RouteSourceLabel</name>
    <message>
        <source>Shows %1, as the device reported.</source>
        <translation>顯示 %1，由裝置回報。</translation>
    </message>
    <message>
        <source>Set to %1 by this panel: assumed, not read back from the device.</source>
        <translation>由本面板設為 %1：為推定值，未從裝置讀回。</translation>
    </message>
    <message>
        <source>Not known: not read from the device, and no route sent.</source>
        <translation>未知：未從裝置讀取，也未傳送路由。</translation>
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
        <source>No Trun</source>
        <translation>不旋轉</translation>
    </message>
    <message>
        <source>Trun</source>
        <translation>旋轉</translation>
    </message>
    <message>
        <source>The %1 must lie between 0 and %2 (entered: %3); nothing was sent.</source>
        <translation>%1 必須在 0 到 %2 之間（輸入：%3）；未傳送任何內容。</translation>
    </message>
</context>
</TS>
