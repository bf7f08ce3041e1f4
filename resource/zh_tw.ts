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
    <name>CPresetDialog</name>
    <message>
        <source>Name of the preset:</source>
        <translation>預設組名稱：</translation>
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
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Not saved: %1</source>
        <translation>未儲存：%1</translation>
    </message>
    <message>
        <source>Save as preset</source>
        <translation>另存為預設組</translation>
    </message>
    <message>
        <source>Replace the preset &quot;%1&quot;?</source>
        <translation>取代預設組「%1」？</translation>
    </message>
    <message>
        <source>Saved &quot;%1&quot;.</source>
        <translation>已儲存「%1」。</translation>
    </message>
    <message>
        <source>The file as it was is kept as %1.</source>
        <translation>原檔案已保留為 %1。</translation>
    </message>
    <message>
        <source>Choose a preset to recall.</source>
        <translation>請選擇要載入的預設組。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; not recalled: no link is open.</source>
        <translation>未載入「%1」：沒有開啟的連線。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was not recalled completely: the link did not take every command.</source>
        <translation>「%1」未完整載入：連線未接收全部指令。</translation>
    </message>
    <message>
        <source>Recalled &quot;%1&quot;.</source>
        <translation>已載入「%1」。</translation>
    </message>
    <message>
        <source>Rename preset</source>
        <translation>重新命名預設組</translation>
    </message>
    <message>
        <source>Renamed &quot;%1&quot; to &quot;%2&quot;.</source>
        <translation>已將「%1」重新命名為「%2」。</translation>
    </message>
    <message>
        <source>Delete the preset &quot;%1&quot;?</source>
        <translation>刪除預設組「%1」？</translation>
    </message>
    <message>
        <source>Deleted &quot;%1&quot;.</source>
        <translation>已刪除「%1」。</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>預設組</translation>
    </message>
    <message>
        <source>Save as…</source>
        <translation>另存為…</translation>
    </message>
    <message>
        <source>Recall</source>
        <translation>載入</translation>
    </message>
    <message>
        <source>Rename…</source>
        <translation>重新命名…</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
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
        <source>Presets…</source>
        <translation>預設組…</translation>
    </message>
</context>
<context>
    <name>PresetTexts</name>
    <message>
        <source>Input signal: %1</source>
        <translation>輸入訊號：%1</translation>
    </message>
    <message>
        <source>Wall: %1 rows × %2 columns, row gap %3, column gap %4</source>
        <translation>拼接牆：%1 列 × %2 欄，列間距 %3，欄間距 %4</translation>
    </message>
    <message>
        <source>Audio: %1</source>
        <translation>音訊：%1</translation>
    </message>
    <message>
        <source>Resolution: %1</source>
        <translation>解析度：%1</translation>
    </message>
    <message>
        <source>Inputs of outputs 1-16: %1</source>
        <translation>輸出 1-16 的輸入：%1</translation>
    </message>
    <message>
        <source>entry %1</source>
        <translation>第 %1 項</translation>
    </message>
    <message>
        <source>%1 (not a preset)</source>
        <translation>%1（不是預設組）</translation>
    </message>
    <message>
        <source>%1 (no usable name)</source>
        <translation>%1（沒有可用的名稱）</translation>
    </message>
    <message>
        <source>%1 (the name is used twice)</source>
        <translation>%1（名稱重複）</translation>
    </message>
    <message>
        <source>%1 (%2 is out of range)</source>
        <translation>%1（%2 超出範圍）</translation>
    </message>
    <message>
        <source>%1 (holds no setting)</source>
        <translation>%1（不含任何設定）</translation>
    </message>
    <message>
        <source>%1 could not be read; it is kept as %2 and a new list begins.</source>
        <translation>無法讀取 %1；已保留為 %2，並開始新的清單。</translation>
    </message>
    <message>
        <source>Left out of %1: %2.</source>
        <translation>%1 中未讀取：%2。</translation>
    </message>
    <message>
        <source>There is no preset &quot;%1&quot; any more.</source>
        <translation>預設組「%1」已不存在。</translation>
    </message>
    <message>
        <source>A preset named &quot;%1&quot; exists already.</source>
        <translation>已有名為「%1」的預設組。</translation>
    </message>
    <message>
        <source>There is nothing to save.</source>
        <translation>沒有可儲存的內容。</translation>
    </message>
    <message>
        <source>Presets not saved: %1 cannot be read and cannot be set aside.</source>
        <translation>預設組未儲存：%1 無法讀取，也無法另存。</translation>
    </message>
    <message>
        <source>Presets not saved: %1</source>
        <translation>預設組未儲存：%1</translation>
    </message>
    <message>
        <source>A preset needs a name of 1 to %1 characters.</source>
        <translation>預設組名稱須為 1 到 %1 個字元。</translation>
    </message>
    <message>
        <source>Not saved: %1 is out of range.</source>
        <translation>未儲存：%1 超出範圍。</translation>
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
        <source>the gaps must be numbers from 0 to %1</source>
        <translation>間距必須是 0 到 %1 的數字</translation>
    </message>
    <message>
        <source>rows and columns must be 1 to %1</source>
        <translation>列數和欄數必須為 1 到 %1</translation>
    </message>
</context>
</TS>
