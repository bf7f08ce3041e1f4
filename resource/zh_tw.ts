<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>BusyGuard</name>
    <message>
        <source>Waiting for the device&apos;s answer</source>
        <translation>正在等待裝置回應</translation>
    </message>
    <message>
        <source>Waiting for the device</source>
        <translation>正在等待裝置</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>%1… %2 s of %3 s</source>
        <translation>%1… %2 秒 / %3 秒</translation>
    </message>
    <message>
        <source>Cancelled by the operator: %1.</source>
        <translation>已由操作員取消：%1。</translation>
    </message>
</context>
<context>
    <name>CAliasSetting</name>
    <message>
        <source>New</source>
        <translation>新值</translation>
    </message>
    <message>
        <source>OK</source>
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
        <source>IP</source>
        <translation>IP 位址</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>連接埠</translation>
    </message>
    <message>
        <source>Subnet mask</source>
        <translation>子網路遮罩</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>閘道</translation>
    </message>
    <message>
        <source>MAC</source>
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
    <message>
        <source>The address is missing a number.</source>
        <translation>IP 位址缺少一段數字。</translation>
    </message>
    <message>
        <source>The subnet mask is missing a number.</source>
        <translation>子網路遮罩缺少一段數字。</translation>
    </message>
    <message>
        <source>The gateway is missing a number.</source>
        <translation>閘道缺少一段數字。</translation>
    </message>
    <message>
        <source>The port must be a number from 1 to 65535.</source>
        <translation>連接埠必須是 1 到 65535 之間的數字。</translation>
    </message>
</context>
<context>
    <name>CConnectFrame</name>
    <message>
        <source>Com Setting</source>
        <translation>序列埠設定</translation>
    </message>
    <message>
        <source>Com</source>
        <translation>序列埠</translation>
    </message>
    <message>
        <source>Baud</source>
        <translation>鮑率</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>輸出解析度</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>中斷連線</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>連線</translation>
    </message>
    <message>
        <source>Connect: tick the card to connect to.</source>
        <translation>連線：請先勾選要連線的網路卡。</translation>
    </message>
    <message>
        <source>Connect: the card %1 has no usable address and port.</source>
        <translation>連線：網路卡 %1 沒有可用的位址和連接埠。</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>自動重新連線</translation>
    </message>
    <message>
        <source>Opens a lost link again by itself; &quot;Disconnect&quot; stops it</source>
        <translation>連線中斷後自動重新開啟；按「中斷連線」停止</translation>
    </message>
    <message>
        <source>the status read got no usable reply</source>
        <translation>狀態讀取沒有得到可用的回覆</translation>
    </message>
    <message>
        <source>the status read was cancelled by the operator</source>
        <translation>狀態讀取已由操作員取消</translation>
    </message>
    <message>
        <source>Connect: %1 is held by a service on this machine (%2); nothing was opened.</source>
        <translation>連線：%1 已由本機上的服務佔用（%2）；未開啟任何連線。</translation>
    </message>
</context>
<context>
    <name>CDebugerFrame</name>
    <message>
        <source>Hex</source>
        <translation>十六進位</translation>
    </message>
    <message>
        <source>send</source>
        <translation>傳送</translation>
    </message>
    <message>
        <source>The entry holds at most %1 characters; the rest was not taken.</source>
        <translation>輸入框最多容納 %1 個字元，其餘部分未被接收。</translation>
    </message>
    <message>
        <source>Not sent: the command is %1 bytes long; one command holds at most %2.</source>
        <translation>未傳送：該命令長 %1 位元組，一條命令最多 %2 位元組。</translation>
    </message>
    <message>
        <source>The entry holds characters that are not single bytes; it stays text.</source>
        <translation>輸入內容含有非單位元組字元，保持為文字。</translation>
    </message>
    <message>
        <source>The entry cannot hold the converted text (%1 characters, at most %2); it is left as it was.</source>
        <translation>輸入框無法容納轉換後的內容（%1 個字元，最多 %2 個），保持不變。</translation>
    </message>
    <message>
        <source>Save the console</source>
        <translation>儲存偵錯記錄</translation>
    </message>
    <message numerus="yes">
        <source>Saved %n console lines to %1.</source>
        <translation>
            <numerusform>已將 %n 行偵錯記錄儲存到 %1。</numerusform>
        </translation>
    </message>
    <message>
        <source>The console could not be saved to %1: %2</source>
        <translation>偵錯記錄無法儲存到 %1：%2</translation>
    </message>
    <message>
        <source>Save…</source>
        <translation>儲存…</translation>
    </message>
    <message>
        <source>Sends the entry as one command (%1 in the entry)</source>
        <translation>將輸入內容作為一條命令傳送（在輸入框中按 %1）</translation>
    </message>
    <message>
        <source>A command as text, or with Hex ticked as bytes (C5 3A ...); %1 sends it</source>
        <translation>文字命令，或勾選 Hex 後輸入位元組（C5 3A ...）；按 %1 傳送</translation>
    </message>
    <message>
        <source>Writes the lines shown here to a file</source>
        <translation>將此處顯示的記錄寫入檔案</translation>
    </message>
    <message>
        <source>Test code</source>
        <translation>測試指令</translation>
    </message>
</context>
<context>
    <name>CPairDialog</name>
    <message>
        <source>This code has expired: make a new one.</source>
        <translation>此配對碼已過期：請產生新的配對碼。</translation>
    </message>
    <message>
        <source>Valid for %1:%2 more, for one device.</source>
        <translation>尚可使用 %1:%2，僅限一台裝置。</translation>
    </message>
    <message>
        <source>Remote control is not open: tick Remote control in the menu first.</source>
        <translation>遠端控制未開啟：請先在選單中勾選「遠端控制」。</translation>
    </message>
    <message>
        <source>Remote control listens on this computer only: a tablet reaches it once remoteListen in AppConfig.ini names the room&apos;s network.</source>
        <translation>遠端控制僅在本機監聽：在 AppConfig.ini 的 remoteListen 中指定現場網路後，平板才能連線。</translation>
    </message>
    <message>
        <source>Pair a device</source>
        <translation>配對裝置</translation>
    </message>
    <message>
        <source>On the tablet or laptop, open this address (or scan the code), then type the pairing code.</source>
        <translation>在平板或筆記型電腦上開啟此位址（或掃描 QR 碼），然後輸入配對碼。</translation>
    </message>
    <message>
        <source>New code</source>
        <translation>新配對碼</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
</context>
<context>
    <name>CPresetDialog</name>
    <message>
        <source>Name of the preset:</source>
        <translation>預設組名稱：</translation>
    </message>
    <message>
        <source>OK</source>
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
    <message>
        <source>Recalled &quot;%1&quot;; outputs %2 are locked by another controller and kept their routes.</source>
        <translation>已載入「%1」；輸出 %2 已被其他控制端鎖定，保持原路由。</translation>
    </message>
</context>
<context>
    <name>CSwitcherFrame</name>
    <message>
        <source>Rename</source>
        <translation>重新命名</translation>
    </message>
    <message>
        <source>Matrix In</source>
        <translation>矩陣輸入</translation>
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
        <source>Send the ticked input to the ticked outputs (%1)</source>
        <translation>將勾選的輸入切換到勾選的輸出（%1）</translation>
    </message>
    <message>
        <source>4 Ch</source>
        <translation>4通道</translation>
    </message>
    <message>
        <source>In%1</source>
        <translation>輸入%1</translation>
    </message>
    <message>
        <source>A name holds at most %1 characters and no control characters.</source>
        <translation>名稱最多 %1 個字元，且不能含有控制字元。</translation>
    </message>
    <message>
        <source>output %1 (held by %2)</source>
        <translation>輸出 %1（由 %2 鎖定）</translation>
    </message>
    <message>
        <source>Locked by another controller: %1; nothing was sent.</source>
        <translation>已被其他控制端鎖定：%1；未傳送任何指令。</translation>
    </message>
    <message>
        <source>Locked by %1</source>
        <translation>由 %1 鎖定</translation>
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
    <message>
        <source>Presets…</source>
        <translation>預設組…</translation>
    </message>
    <message>
        <source>Remote control</source>
        <translation>遠端控制</translation>
    </message>
    <message>
        <source>Read the routes back every %1 s</source>
        <translation>每 %1 秒讀回路由</translation>
    </message>
    <message>
        <source>Remote control: %1</source>
        <translation>遠端控制：%1</translation>
    </message>
    <message>
        <source>Remote control: port %1 in use</source>
        <translation>遠端控制：連接埠 %1 已被佔用</translation>
    </message>
    <message>
        <source>Remote control: not open (see the tooltip)</source>
        <translation>遠端控制：未開啟（詳見提示）</translation>
    </message>
    <message>
        <source>Videohub %1</source>
        <translation>Videohub %1</translation>
    </message>
    <message>
        <source>API %1</source>
        <translation>API %1</translation>
    </message>
    <message>
        <source>Web %1</source>
        <translation>網頁 %1</translation>
    </message>
    <message>
        <source>Remote control: remoteAllow in AppConfig.ini: %1. Only this computer&apos;s Videohub clients may change the matrix.</source>
        <translation>遠端控制：AppConfig.ini 中的 remoteAllow：%1。只有本機的 Videohub 用戶端可以變更矩陣。</translation>
    </message>
    <message>
        <source>Pair a device…</source>
        <translation>配對裝置…</translation>
    </message>
    <message>
        <source>Remote control: remoteListen in AppConfig.ini, &quot;%1&quot;, is not an IP address; it listens on 127.0.0.1.</source>
        <translation>遠端控制：AppConfig.ini 中的 remoteListen「%1」不是 IP 位址；改為在 127.0.0.1 上監聽。</translation>
    </message>
</context>
<context>
    <name>CardTablePanel</name>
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
        <source>Alias</source>
        <translation>別名</translation>
    </message>
    <message>
        <source>The card list could not be written to %1 (%2); it is kept until the program ends.</source>
        <translation>網路卡清單無法寫入 %1（%2）；程式結束前會一直保留。</translation>
    </message>
    <message>
        <source>%1: the list has no card.</source>
        <translation>%1：清單中沒有網路卡。</translation>
    </message>
    <message>
        <source>Write address %1, mask %2 and gateway %3 to the card %4? The card moves to the new address and an open network link to it closes.</source>
        <translation>將位址 %1、子網路遮罩 %2 和閘道 %3 寫入網路卡 %4？網路卡將改用新位址，與它的網路連線會中斷。</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>寫入</translation>
    </message>
    <message>
        <source>Reset the card %1 to its factory settings? The device forgets the card&apos;s address, mask and gateway, and an open network link to it closes. Afterwards the card answers at %2:%3.</source>
        <translation>將網路卡 %1 恢復原廠設定？裝置會清除該網路卡的位址、子網路遮罩和閘道，與它的網路連線會中斷。之後該網路卡的位址為 %2:%3。</translation>
    </message>
    <message>
        <source>%1: cancelled by the operator; nothing was taken.</source>
        <translation>%1：已由操作員取消，未取得任何內容。</translation>
    </message>
    <message>
        <source>%1: the device did not answer.</source>
        <translation>%1：裝置沒有回應。</translation>
    </message>
    <message>
        <source>%1: the device&apos;s answer is no card.</source>
        <translation>%1：裝置的回應不是網路卡資訊。</translation>
    </message>
    <message>
        <source>%1: the device reports the card %2, which is not in the list.</source>
        <translation>%1：裝置回報的網路卡 %2 不在清單中。</translation>
    </message>
    <message>
        <source>%1: the list is already empty.</source>
        <translation>%1：清單已經是空的。</translation>
    </message>
    <message>
        <source>Remove every card from the list (%1 in all)? The device is not told.</source>
        <translation>從清單中刪除全部網路卡（共 %1 張）？裝置不受影響。</translation>
    </message>
    <message>
        <source>Remove the card %1 from the list? The device is not told.</source>
        <translation>從清單中刪除網路卡 %1？裝置不會收到通知。</translation>
    </message>
    <message>
        <source>%1: pick a card in the list first.</source>
        <translation>%1：請先在清單中選擇一張網路卡。</translation>
    </message>
    <message>
        <source>%1: no link to the device is open.</source>
        <translation>%1：尚未與裝置建立連線。</translation>
    </message>
    <message>
        <source>The card file could not be read: it was kept as %1 and the card list starts empty.</source>
        <translation>無法讀取網路卡檔案：已將其保留為 %1，網路卡清單從空白開始。</translation>
    </message>
    <message>
        <source>The card file could not be read and could not be set aside: it is left as it is, and the card list will not be saved.</source>
        <translation>無法讀取網路卡檔案，也無法將其另存：檔案保持原樣，網路卡清單將不會儲存。</translation>
    </message>
</context>
<context>
    <name>ConfirmDialog</name>
    <message>
        <source>Please confirm</source>
        <translation>請確認</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ConsoleFeed</name>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>%1: %2 failed: %3</source>
        <translation>%1：%2 失敗：%3</translation>
    </message>
</context>
<context>
    <name>ConsoleLine</name>
    <message numerus="yes">
        <source> … (%n more bytes)</source>
        <translation>
            <numerusform> …（另有 %n 位元組）</numerusform>
        </translation>
    </message>
    <message>
        <source>not sent: %1</source>
        <translation>未傳送：%1</translation>
    </message>
    <message>
        <source>not sent: %1 (%2)</source>
        <translation>未傳送：%1（%2）</translation>
    </message>
</context>
<context>
    <name>DefaultPortName</name>
    <message>
        <source>en</source>
        <comment>the code of this translation&apos;s language: en, zh_CN or zh_TW</comment>
        <translation>zh_TW</translation>
    </message>
</context>
<context>
    <name>DeviceReply</name>
    <message>
        <source>no answer</source>
        <translation>無回應</translation>
    </message>
    <message>
        <source>%1 bytes instead of %2</source>
        <translation>%1 位元組，應為 %2 位元組</translation>
    </message>
    <message>
        <source>no frame header</source>
        <translation>沒有訊框標頭</translation>
    </message>
    <message>
        <source>length byte %1 does not fit %2 bytes</source>
        <translation>長度位元組 %1 與 %2 位元組不符</translation>
    </message>
    <message>
        <source>answers %1 %2, not the query %3</source>
        <translation>回應的是 %1 %2，不是查詢 %3</translation>
    </message>
    <message>
        <source>wrong checksum</source>
        <translation>檢查碼錯誤</translation>
    </message>
    <message>
        <source>not &quot;HNW&quot; and %1 fields</source>
        <translation>不是 &quot;HNW&quot; 加 %1 個欄位</translation>
    </message>
</context>
<context>
    <name>IpCardStore</name>
    <message>
        <source>the file could not be read and is kept as it is</source>
        <translation>該檔案無法讀取，保持原樣</translation>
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
    <name>LinkIndicator</name>
    <message>
        <source> (commands go here)</source>
        <translation>（命令送往此處）</translation>
    </message>
    <message>
        <source>up, not answering: %1</source>
        <translation>已連線，但無回應：%1</translation>
    </message>
</context>
<context>
    <name>LinkOptions</name>
    <message>
        <source>option %1 needs a value</source>
        <translation>選項 %1 需要一個值</translation>
    </message>
    <message>
        <source>give either --serial or --tcp, not both</source>
        <translation>請給出 --serial 或 --tcp 其中之一，不能同時給出</translation>
    </message>
    <message>
        <source>no link given: use --serial PORT or --tcp HOST[:PORT]</source>
        <translation>未指定連線：請使用 --serial PORT 或 --tcp HOST[:PORT]</translation>
    </message>
    <message>
        <source>--baud is for a serial link (--serial PORT)</source>
        <translation>--baud 僅用於序列埠連線（--serial PORT）</translation>
    </message>
    <message>
        <source>--baud: %1 is neither %2</source>
        <translation>--baud：%1 不是 %2</translation>
    </message>
    <message>
        <source> nor </source>
        <translation> 或 </translation>
    </message>
    <message>
        <source>--id: &quot;%1&quot; is not a matrix ID (a number 0-%2)</source>
        <translation>--id：「%1」不是矩陣 ID（0-%2 的數字）</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not HOST[:PORT]</source>
        <translation>%1：「%2」不是 HOST[:PORT]</translation>
    </message>
    <message>
        <source>%1: port &quot;%2&quot; is not a number 1-%3</source>
        <translation>%1：連接埠「%2」不是 1-%3 的數字</translation>
    </message>
</context>
<context>
    <name>LinkText</name>
    <message>
        <source>Serial</source>
        <translation>序列埠</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>網路</translation>
    </message>
    <message>
        <source>up</source>
        <translation>已連線</translation>
    </message>
    <message>
        <source>link failed to open</source>
        <translation>連線開啟失敗</translation>
    </message>
    <message>
        <source>link lost</source>
        <translation>連線中斷</translation>
    </message>
    <message>
        <source>reconnecting</source>
        <translation>正在重新連線</translation>
    </message>
    <message>
        <source>closed</source>
        <translation>已關閉</translation>
    </message>
</context>
<context>
    <name>NetLink</name>
    <message>
        <source>the device closed the connection</source>
        <translation>裝置關閉了連線</translation>
    </message>
    <message>
        <source>no answer from the device within %1 ms</source>
        <translation>裝置在 %1 毫秒內無回應</translation>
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
    <message>
        <source>Routes:</source>
        <translation>路由：</translation>
    </message>
    <message>
        <source>%1 → %2</source>
        <translation>%1 → %2</translation>
    </message>
    <message>
        <source>Presets not saved: %1 would grow past %2 MiB, more than can be read back. Delete presets first.</source>
        <translation>預設組未儲存：%1 將超過 %2 MiB，超出可讀回的大小。請先刪除一些預設組。</translation>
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
    <name>SerialLink</name>
    <message>
        <source>the device was unplugged or is gone</source>
        <translation>裝置已被拔除或已不存在</translation>
    </message>
    <message>
        <source>%1 is in use by another program</source>
        <translation>%1 正被另一個程式使用</translation>
    </message>
</context>
<context>
    <name>SerialPortList</name>
    <message>
        <source>%1 is not present now</source>
        <translation>%1 目前不存在</translation>
    </message>
    <message>
        <source>Description: %1</source>
        <translation>描述：%1</translation>
    </message>
    <message>
        <source>Maker: %1</source>
        <translation>廠商：%1</translation>
    </message>
    <message>
        <source>permission denied on %1: your user may not read and write it</source>
        <translation>無權存取 %1：目前使用者無法讀寫該裝置</translation>
    </message>
    <message>
        <source>permission denied on %1: add your user to the %2 group and log in again</source>
        <translation>無權存取 %1：請將目前使用者加入 %2 群組並重新登入</translation>
    </message>
    <message>
        <source>Refresh the list</source>
        <translation>重新整理清單</translation>
    </message>
    <message>
        <source>e.g. /dev/ttyUSB0</source>
        <translation>例如 /dev/ttyUSB0</translation>
    </message>
</context>
<context>
    <name>TrafficLog</name>
    <message>
        <source>The traffic log %1 is full for today; later lines are not written to it.</source>
        <translation>通訊日誌 %1 今日已滿，之後的記錄不再寫入。</translation>
    </message>
    <message>
        <source>Old traffic logs are not removed: %1 is a link to %2, a folder this program does not own.</source>
        <translation>舊的通訊記錄未刪除：%1 是指向 %2 的連結，該資料夾不屬於本程式。</translation>
    </message>
    <message>
        <source>The traffic log %1 cannot be written: %2. It is tried again every %3 s.</source>
        <translation>通訊記錄 %1 無法寫入：%2。每 %3 秒重試一次。</translation>
    </message>
    <message>
        <source>The traffic log %1 is written again; lines not written meanwhile: %2.</source>
        <translation>通訊記錄 %1 已恢復寫入；期間未寫入的行數：%2。</translation>
    </message>
</context>
<context>
    <name>WorkDirLock</name>
    <message>
        <source>Another Matrix Controller is already running in %1. One panel per folder keeps the settings, names and card list of one from being overwritten by the other.</source>
        <translation>另一個 Matrix Controller 已在 %1 中執行。每個資料夾只執行一個面板，以免一個面板的設定、名稱和網卡清單被另一個覆寫。</translation>
    </message>
    <message>
        <source>Its window was brought forward.</source>
        <translation>已將其視窗移至前景。</translation>
    </message>
    <message>
        <source>Use its window, or close it first.</source>
        <translation>請使用該視窗，或先將其關閉。</translation>
    </message>
    <message>
        <source>To run another panel, start it with --workdir and another folder.</source>
        <translation>如需執行另一個面板，請以 --workdir 指定另一個資料夾啟動。</translation>
    </message>
    <message>
        <source>Matrix Controller</source>
        <translation>Matrix Controller</translation>
    </message>
</context>
<context>
    <name>protocoladapter</name>
    <message>
        <source>Connecting to %1</source>
        <translation>正在連線到 %1</translation>
    </message>
    <message>
        <source>no answer within %1 ms</source>
        <translation>%1 毫秒內無回應</translation>
    </message>
    <message>
        <source>Closing the link to %1</source>
        <translation>正在關閉到 %1 的連線</translation>
    </message>
    <message>
        <source>%1 bytes the device sent unasked dropped before %2</source>
        <translation>傳送 %2 之前捨棄了裝置主動送來的 %1 位元組</translation>
    </message>
    <message>
        <source>busy: another command is still under way</source>
        <translation>忙碌：另一道命令仍在執行</translation>
    </message>
    <message>
        <source>the link to %1 was lost: %2</source>
        <translation>到 %1 的連線已中斷：%2</translation>
    </message>
    <message>
        <source>the link to %1 could not be opened: %2</source>
        <translation>無法開啟到 %1 的連線：%2</translation>
    </message>
    <message>
        <source>no link is open</source>
        <translation>沒有開啟的連線</translation>
    </message>
    <message>
        <source>Pause between commands</source>
        <translation>命令之間的間隔</translation>
    </message>
    <message>
        <source>Waiting for the device&apos;s status</source>
        <translation>正在等待裝置狀態</translation>
    </message>
    <message>
        <source>status reply %1 not used: %2</source>
        <translation>未採用狀態回應 %1：%2</translation>
    </message>
    <message>
        <source>Waiting for the network card&apos;s answer</source>
        <translation>正在等待網路卡回應</translation>
    </message>
    <message>
        <source>network card reply not used: %1</source>
        <translation>未採用網路卡回應：%1</translation>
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
        <source>OK</source>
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
        <source>The %1 must lie between 0 and %2 (entered: %3); nothing was sent.</source>
        <translation>%1 必須在 0 到 %2 之間（輸入：%3）；未傳送任何內容。</translation>
    </message>
    <message>
        <source>the gaps must be numbers from 0 to %1</source>
        <translation>間距必須是 0 到 %1 的數字</translation>
    </message>
    <message>
        <source>No Turn</source>
        <translation>不旋轉</translation>
    </message>
    <message>
        <source>Turn</source>
        <translation>旋轉</translation>
    </message>
    <message>
        <source>rows and columns must be 1 to %1</source>
        <translation>列數和欄數必須為 1 到 %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>無</translation>
    </message>
    <message>
        <source>Sent last by this panel: assumed, the device does not report it.</source>
        <translation>本面板最後傳送的設定：推測值，裝置不回報。</translation>
    </message>
    <message>
        <source>Turned displays, as the device reported: %1</source>
        <translation>已旋轉的顯示器（裝置回報）：%1</translation>
    </message>
    <message>
        <source>Turned displays, as this panel sent them (assumed, not read back): %1</source>
        <translation>已旋轉的顯示器（本面板傳送，推測值，未回讀）：%1</translation>
    </message>
</context>
</TS>
