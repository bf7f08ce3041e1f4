<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BusyGuard</name>
    <message>
        <source>Waiting for the device&apos;s answer</source>
        <translation>正在等待设备应答</translation>
    </message>
    <message>
        <source>Waiting for the device</source>
        <translation>正在等待设备</translation>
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
        <translation>已由操作员取消：%1。</translation>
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
    <name>CConfigIPDlg</name>
    <message>
        <source>Net Setting</source>
        <translation>网络设置</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP 地址</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Subnet mask</source>
        <translation>子网掩码</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>网关</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC 地址</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The address is missing a number.</source>
        <translation>IP 地址缺少一段数字。</translation>
    </message>
    <message>
        <source>The subnet mask is missing a number.</source>
        <translation>子网掩码缺少一段数字。</translation>
    </message>
    <message>
        <source>The gateway is missing a number.</source>
        <translation>网关缺少一段数字。</translation>
    </message>
    <message>
        <source>The port must be a number from 1 to 65535.</source>
        <translation>端口必须是 1 到 65535 之间的数字。</translation>
    </message>
</context>
<context>
    <name>CConnectFrame</name>
    <message>
        <source>Com Setting</source>
        <translation>串口设置</translation>
    </message>
    <message>
        <source>Com</source>
        <translation>串口</translation>
    </message>
    <message>
        <source>Baud</source>
        <translation>波特率</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>输出分辨率</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>断开</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Connect: tick the card to connect to.</source>
        <translation>连接：请先勾选要连接的网卡。</translation>
    </message>
    <message>
        <source>Connect: the card %1 has no usable address and port.</source>
        <translation>连接：网卡 %1 没有可用的地址和端口。</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>自动重连</translation>
    </message>
    <message>
        <source>Opens a lost link again by itself; &quot;Disconnect&quot; stops it</source>
        <translation>连接断开后自动重新打开；按“断开”停止</translation>
    </message>
    <message>
        <source>the status read got no usable reply</source>
        <translation>状态读取没有得到可用的回复</translation>
    </message>
    <message>
        <source>the status read was cancelled by the operator</source>
        <translation>状态读取已由操作员取消</translation>
    </message>
    <message>
        <source>Connect: %1 is held by a service on this machine (%2); nothing was opened.</source>
        <translation>连接：%1 已由本机上的服务占用（%2）；未打开任何连接。</translation>
    </message>
</context>
<context>
    <name>CDebugerFrame</name>
    <message>
        <source>Hex</source>
        <translation>十六进制</translation>
    </message>
    <message>
        <source>send</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>The entry holds at most %1 characters; the rest was not taken.</source>
        <translation>输入框最多容纳 %1 个字符，其余部分未被接收。</translation>
    </message>
    <message>
        <source>Not sent: the command is %1 bytes long; one command holds at most %2.</source>
        <translation>未发送：该命令长 %1 字节，一条命令最多 %2 字节。</translation>
    </message>
    <message>
        <source>The entry holds characters that are not single bytes; it stays text.</source>
        <translation>输入内容含有非单字节字符，保持为文本。</translation>
    </message>
    <message>
        <source>The entry cannot hold the converted text (%1 characters, at most %2); it is left as it was.</source>
        <translation>输入框无法容纳转换后的内容（%1 个字符，最多 %2 个），保持不变。</translation>
    </message>
    <message>
        <source>Save the console</source>
        <translation>保存调试记录</translation>
    </message>
    <message numerus="yes">
        <source>Saved %n console lines to %1.</source>
        <translation>
            <numerusform>已将 %n 行调试记录保存到 %1。</numerusform>
        </translation>
    </message>
    <message>
        <source>The console could not be saved to %1: %2</source>
        <translation>调试记录无法保存到 %1：%2</translation>
    </message>
    <message>
        <source>Save…</source>
        <translation>保存…</translation>
    </message>
    <message>
        <source>Sends the entry as one command (%1 in the entry)</source>
        <translation>将输入内容作为一条命令发送（在输入框中按 %1）</translation>
    </message>
    <message>
        <source>A command as text, or with Hex ticked as bytes (C5 3A ...); %1 sends it</source>
        <translation>文本命令，或勾选 Hex 后输入字节（C5 3A ...）；按 %1 发送</translation>
    </message>
    <message>
        <source>Writes the lines shown here to a file</source>
        <translation>将此处显示的记录写入文件</translation>
    </message>
    <message>
        <source>Test code</source>
        <translation>测试指令</translation>
    </message>
</context>
<context>
    <name>CPairDialog</name>
    <message>
        <source>This code has expired: make a new one.</source>
        <translation>此配对码已过期：请生成新的配对码。</translation>
    </message>
    <message>
        <source>Valid for %1:%2 more, for one device.</source>
        <translation>还可使用 %1:%2，仅限一台设备。</translation>
    </message>
    <message>
        <source>Remote control is not open: tick Remote control in the menu first.</source>
        <translation>远程控制未开启：请先在菜单中勾选“远程控制”。</translation>
    </message>
    <message>
        <source>Remote control listens on this computer only: a tablet reaches it once remoteListen in AppConfig.ini names the room&apos;s network.</source>
        <translation>远程控制仅在本机监听：在 AppConfig.ini 的 remoteListen 中指定现场网络后，平板才能连接。</translation>
    </message>
    <message>
        <source>Pair a device</source>
        <translation>配对设备</translation>
    </message>
    <message>
        <source>On the tablet or laptop, open this address (or scan the code), then type the pairing code.</source>
        <translation>在平板或笔记本电脑上打开此地址（或扫描二维码），然后输入配对码。</translation>
    </message>
    <message>
        <source>New code</source>
        <translation>新配对码</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>CPresetDialog</name>
    <message>
        <source>Name of the preset:</source>
        <translation>预设名称：</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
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
        <translation>未保存：%1</translation>
    </message>
    <message>
        <source>Save as preset</source>
        <translation>另存为预设</translation>
    </message>
    <message>
        <source>Replace the preset &quot;%1&quot;?</source>
        <translation>替换预设“%1”？</translation>
    </message>
    <message>
        <source>Saved &quot;%1&quot;.</source>
        <translation>已保存“%1”。</translation>
    </message>
    <message>
        <source>The file as it was is kept as %1.</source>
        <translation>原文件已保留为 %1。</translation>
    </message>
    <message>
        <source>Choose a preset to recall.</source>
        <translation>请选择要调用的预设。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; not recalled: no link is open.</source>
        <translation>未调用“%1”：没有打开的连接。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was not recalled completely: the link did not take every command.</source>
        <translation>“%1”未完整调用：连接未接收全部命令。</translation>
    </message>
    <message>
        <source>Recalled &quot;%1&quot;.</source>
        <translation>已调用“%1”。</translation>
    </message>
    <message>
        <source>Rename preset</source>
        <translation>重命名预设</translation>
    </message>
    <message>
        <source>Renamed &quot;%1&quot; to &quot;%2&quot;.</source>
        <translation>已将“%1”重命名为“%2”。</translation>
    </message>
    <message>
        <source>Delete the preset &quot;%1&quot;?</source>
        <translation>删除预设“%1”？</translation>
    </message>
    <message>
        <source>Deleted &quot;%1&quot;.</source>
        <translation>已删除“%1”。</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>预设</translation>
    </message>
    <message>
        <source>Save as…</source>
        <translation>另存为…</translation>
    </message>
    <message>
        <source>Recall</source>
        <translation>调用</translation>
    </message>
    <message>
        <source>Rename…</source>
        <translation>重命名…</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Recalled &quot;%1&quot;; outputs %2 are locked by another controller and kept their routes.</source>
        <translation>已调用“%1”；输出 %2 已被其他控制端锁定，保持原路由。</translation>
    </message>
</context>
<context>
    <name>CSwitcherFrame</name>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Matrix In</source>
        <translation>矩阵输入</translation>
    </message>
    <message>
        <source>Matrix Out</source>
        <translation>矩阵输出</translation>
    </message>
    <message>
        <source>Switch</source>
        <translation>切换</translation>
    </message>
    <message>
        <source>Switch All</source>
        <translation>全部切换</translation>
    </message>
    <message>
        <source>One By One</source>
        <translation>一一对应</translation>
    </message>
    <message>
        <source>Tick one input first: nothing was sent.</source>
        <translation>请先勾选一个输入：未发送任何内容。</translation>
    </message>
    <message>
        <source>Tick at least one output first: nothing was sent.</source>
        <translation>请先至少勾选一个输出：未发送任何内容。</translation>
    </message>
    <message>
        <source>The name could not be written to %1; it is kept until the program ends.</source>
        <translation>名称无法写入 %1；在程序结束前会一直保留。</translation>
    </message>
    <message>
        <source>Send the ticked input to the ticked outputs (%1)</source>
        <translation>将勾选的输入切换到勾选的输出（%1）</translation>
    </message>
    <message>
        <source>4 Ch</source>
        <translation>4通道</translation>
    </message>
    <message>
        <source>In%1</source>
        <translation>输入%1</translation>
    </message>
    <message>
        <source>A name holds at most %1 characters and no control characters.</source>
        <translation>名称最多 %1 个字符，且不能含有控制字符。</translation>
    </message>
    <message>
        <source>output %1 (held by %2)</source>
        <translation>输出 %1（由 %2 锁定）</translation>
    </message>
    <message>
        <source>Locked by another controller: %1; nothing was sent.</source>
        <translation>已被其他控制端锁定：%1；未发送任何指令。</translation>
    </message>
    <message>
        <source>Locked by %1</source>
        <translation>由 %1 锁定</translation>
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
    <message>
        <source>The matrix ID must be a whole number from 0 to %1.</source>
        <translation>矩阵 ID 必须是 0 到 %1 之间的整数。</translation>
    </message>
    <message>
        <source>Presets…</source>
        <translation>预设…</translation>
    </message>
    <message>
        <source>Remote control</source>
        <translation>远程控制</translation>
    </message>
    <message>
        <source>Read the routes back every %1 s</source>
        <translation>每 %1 秒读回路由</translation>
    </message>
    <message>
        <source>Remote control: %1</source>
        <translation>远程控制：%1</translation>
    </message>
    <message>
        <source>Remote control: port %1 in use</source>
        <translation>远程控制：端口 %1 已被占用</translation>
    </message>
    <message>
        <source>Remote control: not open (see the tooltip)</source>
        <translation>远程控制：未打开（详见提示）</translation>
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
        <translation>网页 %1</translation>
    </message>
    <message>
        <source>Remote control: remoteAllow in AppConfig.ini: %1. Only this computer&apos;s Videohub clients may change the matrix.</source>
        <translation>远程控制：AppConfig.ini 中的 remoteAllow：%1。只有本机的 Videohub 客户端可以更改矩阵。</translation>
    </message>
    <message>
        <source>Pair a device…</source>
        <translation>配对设备…</translation>
    </message>
    <message>
        <source>Remote control: remoteListen in AppConfig.ini, &quot;%1&quot;, is not an IP address; it listens on 127.0.0.1.</source>
        <translation>远程控制：AppConfig.ini 中的 remoteListen “%1” 不是 IP 地址；改为在 127.0.0.1 上监听。</translation>
    </message>
</context>
<context>
    <name>CardTablePanel</name>
    <message>
        <source>Net Setting</source>
        <translation>网络设置</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Get</source>
        <translation>读取</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>恢复默认</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Set Alias</source>
        <translation>设置别名</translation>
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
        <translation>别名</translation>
    </message>
    <message>
        <source>The card list could not be written to %1 (%2); it is kept until the program ends.</source>
        <translation>网卡列表无法写入 %1（%2）；程序结束前会一直保留。</translation>
    </message>
    <message>
        <source>%1: the list has no card.</source>
        <translation>%1：列表中没有网卡。</translation>
    </message>
    <message>
        <source>Write address %1, mask %2 and gateway %3 to the card %4? The card moves to the new address and an open network link to it closes.</source>
        <translation>将地址 %1、子网掩码 %2 和网关 %3 写入网卡 %4？网卡将改用新地址，与它的网络连接会断开。</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>写入</translation>
    </message>
    <message>
        <source>Reset the card %1 to its factory settings? The device forgets the card&apos;s address, mask and gateway, and an open network link to it closes. Afterwards the card answers at %2:%3.</source>
        <translation>将网卡 %1 恢复出厂设置？设备会清除该网卡的地址、子网掩码和网关，与它的网络连接会断开。之后该网卡的地址为 %2:%3。</translation>
    </message>
    <message>
        <source>%1: cancelled by the operator; nothing was taken.</source>
        <translation>%1：已由操作员取消，未取得任何内容。</translation>
    </message>
    <message>
        <source>%1: the device did not answer.</source>
        <translation>%1：设备没有应答。</translation>
    </message>
    <message>
        <source>%1: the device&apos;s answer is no card.</source>
        <translation>%1：设备的应答不是网卡信息。</translation>
    </message>
    <message>
        <source>%1: the device reports the card %2, which is not in the list.</source>
        <translation>%1：设备报告的网卡 %2 不在列表中。</translation>
    </message>
    <message>
        <source>%1: the list is already empty.</source>
        <translation>%1：列表已经是空的。</translation>
    </message>
    <message>
        <source>Remove every card from the list (%1 in all)? The device is not told.</source>
        <translation>从列表中删除全部网卡（共 %1 个）？设备不受影响。</translation>
    </message>
    <message>
        <source>Remove the card %1 from the list? The device is not told.</source>
        <translation>从列表中删除网卡 %1？设备不会收到通知。</translation>
    </message>
    <message>
        <source>%1: pick a card in the list first.</source>
        <translation>%1：请先在列表中选择一个网卡。</translation>
    </message>
    <message>
        <source>%1: no link to the device is open.</source>
        <translation>%1：尚未与设备建立连接。</translation>
    </message>
    <message>
        <source>The card file could not be read: it was kept as %1 and the card list starts empty.</source>
        <translation>无法读取网卡文件：已将其保留为 %1，网卡列表从空开始。</translation>
    </message>
    <message>
        <source>The card file could not be read and could not be set aside: it is left as it is, and the card list will not be saved.</source>
        <translation>无法读取网卡文件，也无法将其另存：文件保持原样，网卡列表将不会保存。</translation>
    </message>
</context>
<context>
    <name>ConfirmDialog</name>
    <message>
        <source>Please confirm</source>
        <translation>请确认</translation>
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
        <translation>%1：%2 失败：%3</translation>
    </message>
</context>
<context>
    <name>ConsoleLine</name>
    <message numerus="yes">
        <source> … (%n more bytes)</source>
        <translation>
            <numerusform> …（另有 %n 字节）</numerusform>
        </translation>
    </message>
    <message>
        <source>not sent: %1</source>
        <translation>未发送：%1</translation>
    </message>
    <message>
        <source>not sent: %1 (%2)</source>
        <translation>未发送：%1（%2）</translation>
    </message>
</context>
<context>
    <name>DefaultPortName</name>
    <message>
        <source>en</source>
        <comment>the code of this translation&apos;s language: en, zh_CN or zh_TW</comment>
        <translation>zh_CN</translation>
    </message>
</context>
<context>
    <name>DeviceReply</name>
    <message>
        <source>no answer</source>
        <translation>无应答</translation>
    </message>
    <message>
        <source>%1 bytes instead of %2</source>
        <translation>%1 字节，应为 %2 字节</translation>
    </message>
    <message>
        <source>no frame header</source>
        <translation>没有帧头</translation>
    </message>
    <message>
        <source>length byte %1 does not fit %2 bytes</source>
        <translation>长度字节 %1 与 %2 字节不符</translation>
    </message>
    <message>
        <source>answers %1 %2, not the query %3</source>
        <translation>应答的是 %1 %2，不是查询 %3</translation>
    </message>
    <message>
        <source>wrong checksum</source>
        <translation>校验和错误</translation>
    </message>
    <message>
        <source>not &quot;HNW&quot; and %1 fields</source>
        <translation>不是 &quot;HNW&quot; 加 %1 个字段</translation>
    </message>
</context>
<context>
    <name>IpCardStore</name>
    <message>
        <source>the file could not be read and is kept as it is</source>
        <translation>该文件无法读取，保持原样</translation>
    </message>
</context>
<context>
    <name>LinkGuard</name>
    <message>
        <source>No link is open: connect first. Nothing was sent.</source>
        <translation>没有打开的连接：请先连接。未发送任何内容。</translation>
    </message>
</context>
<context>
    <name>LinkIndicator</name>
    <message>
        <source> (commands go here)</source>
        <translation>（命令发往此处）</translation>
    </message>
    <message>
        <source>up, not answering: %1</source>
        <translation>已连接，但无应答：%1</translation>
    </message>
</context>
<context>
    <name>LinkOptions</name>
    <message>
        <source>option %1 needs a value</source>
        <translation>选项 %1 需要一个值</translation>
    </message>
    <message>
        <source>give either --serial or --tcp, not both</source>
        <translation>请给出 --serial 或 --tcp 其中之一，不能同时给出</translation>
    </message>
    <message>
        <source>no link given: use --serial PORT or --tcp HOST[:PORT]</source>
        <translation>未指定连接：请使用 --serial PORT 或 --tcp HOST[:PORT]</translation>
    </message>
    <message>
        <source>--baud is for a serial link (--serial PORT)</source>
        <translation>--baud 仅用于串口连接（--serial PORT）</translation>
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
        <translation>--id：“%1”不是矩阵 ID（0-%2 的数字）</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not HOST[:PORT]</source>
        <translation>%1：“%2”不是 HOST[:PORT]</translation>
    </message>
    <message>
        <source>%1: port &quot;%2&quot; is not a number 1-%3</source>
        <translation>%1：端口“%2”不是 1-%3 的数字</translation>
    </message>
</context>
<context>
    <name>LinkText</name>
    <message>
        <source>Serial</source>
        <translation>串口</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>网络</translation>
    </message>
    <message>
        <source>up</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>link failed to open</source>
        <translation>连接打开失败</translation>
    </message>
    <message>
        <source>link lost</source>
        <translation>连接断开</translation>
    </message>
    <message>
        <source>reconnecting</source>
        <translation>正在重连</translation>
    </message>
    <message>
        <source>closed</source>
        <translation>已关闭</translation>
    </message>
</context>
<context>
    <name>NetLink</name>
    <message>
        <source>the device closed the connection</source>
        <translation>设备关闭了连接</translation>
    </message>
    <message>
        <source>no answer from the device within %1 ms</source>
        <translation>设备在 %1 毫秒内无应答</translation>
    </message>
</context>
<context>
    <name>PresetTexts</name>
    <message>
        <source>Input signal: %1</source>
        <translation>输入信号：%1</translation>
    </message>
    <message>
        <source>Wall: %1 rows × %2 columns, row gap %3, column gap %4</source>
        <translation>拼接墙：%1 行 × %2 列，行间距 %3，列间距 %4</translation>
    </message>
    <message>
        <source>Audio: %1</source>
        <translation>音频：%1</translation>
    </message>
    <message>
        <source>Resolution: %1</source>
        <translation>分辨率：%1</translation>
    </message>
    <message>
        <source>entry %1</source>
        <translation>第 %1 项</translation>
    </message>
    <message>
        <source>%1 (not a preset)</source>
        <translation>%1（不是预设）</translation>
    </message>
    <message>
        <source>%1 (no usable name)</source>
        <translation>%1（没有可用的名称）</translation>
    </message>
    <message>
        <source>%1 (the name is used twice)</source>
        <translation>%1（名称重复）</translation>
    </message>
    <message>
        <source>%1 (%2 is out of range)</source>
        <translation>%1（%2 超出范围）</translation>
    </message>
    <message>
        <source>%1 (holds no setting)</source>
        <translation>%1（不含任何设置）</translation>
    </message>
    <message>
        <source>%1 could not be read; it is kept as %2 and a new list begins.</source>
        <translation>无法读取 %1；已保留为 %2，并开始新的列表。</translation>
    </message>
    <message>
        <source>Left out of %1: %2.</source>
        <translation>%1 中未读取：%2。</translation>
    </message>
    <message>
        <source>There is no preset &quot;%1&quot; any more.</source>
        <translation>预设“%1”已不存在。</translation>
    </message>
    <message>
        <source>A preset named &quot;%1&quot; exists already.</source>
        <translation>已有名为“%1”的预设。</translation>
    </message>
    <message>
        <source>There is nothing to save.</source>
        <translation>没有可保存的内容。</translation>
    </message>
    <message>
        <source>Presets not saved: %1 cannot be read and cannot be set aside.</source>
        <translation>预设未保存：%1 无法读取，也无法另存。</translation>
    </message>
    <message>
        <source>Presets not saved: %1</source>
        <translation>预设未保存：%1</translation>
    </message>
    <message>
        <source>A preset needs a name of 1 to %1 characters.</source>
        <translation>预设名称须为 1 到 %1 个字符。</translation>
    </message>
    <message>
        <source>Not saved: %1 is out of range.</source>
        <translation>未保存：%1 超出范围。</translation>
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
        <translation>预设未保存：%1 将超过 %2 MiB，超出可读回的大小。请先删除一些预设。</translation>
    </message>
</context>
<context>
    <name>RouteConfirmation</name>
    <message>
        <source>Output %1 will be set to %2.</source>
        <translation>输出 %1 将设为 %2。</translation>
    </message>
    <message>
        <source>Outputs %1 will be set to %2.</source>
        <translation>输出 %1 将设为 %2。</translation>
    </message>
    <message>
        <source>Routes not read</source>
        <translation>未读取到路由</translation>
    </message>
    <message>
        <source>The device&apos;s routes could not be read on this link. A route sets every output at once, so the outputs you did not tick are set as this panel holds them:</source>
        <translation>此连接上无法读取设备的路由。一次切换会同时设置所有输出，因此未勾选的输出将按本面板保存的路由设置：</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>发送</translation>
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
        <translation>显示 %1，由设备报告。</translation>
    </message>
    <message>
        <source>Set to %1 by this panel: assumed, not read back from the device.</source>
        <translation>由本面板设为 %1：为推定值，未从设备读回。</translation>
    </message>
    <message>
        <source>Not known: not read from the device, and no route sent.</source>
        <translation>未知：未从设备读取，也未发送路由。</translation>
    </message>
</context>
<context>
    <name>SerialLink</name>
    <message>
        <source>the device was unplugged or is gone</source>
        <translation>设备已被拔出或已不存在</translation>
    </message>
    <message>
        <source>%1 is in use by another program</source>
        <translation>%1 正被另一个程序使用</translation>
    </message>
</context>
<context>
    <name>SerialPortList</name>
    <message>
        <source>%1 is not present now</source>
        <translation>%1 当前不存在</translation>
    </message>
    <message>
        <source>Description: %1</source>
        <translation>描述：%1</translation>
    </message>
    <message>
        <source>Maker: %1</source>
        <translation>厂商：%1</translation>
    </message>
    <message>
        <source>permission denied on %1: your user may not read and write it</source>
        <translation>无权访问 %1：当前用户不能读写该设备</translation>
    </message>
    <message>
        <source>permission denied on %1: add your user to the %2 group and log in again</source>
        <translation>无权访问 %1：请将当前用户加入 %2 组并重新登录</translation>
    </message>
    <message>
        <source>Refresh the list</source>
        <translation>刷新列表</translation>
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
        <translation>通信日志 %1 今日已满，之后的记录不再写入。</translation>
    </message>
    <message>
        <source>Old traffic logs are not removed: %1 is a link to %2, a folder this program does not own.</source>
        <translation>旧的通信日志未删除：%1 是指向 %2 的链接，该文件夹不属于本程序。</translation>
    </message>
    <message>
        <source>The traffic log %1 cannot be written: %2. It is tried again every %3 s.</source>
        <translation>通信日志 %1 无法写入：%2。每 %3 秒重试一次。</translation>
    </message>
    <message>
        <source>The traffic log %1 is written again; lines not written meanwhile: %2.</source>
        <translation>通信日志 %1 已恢复写入；期间未写入的行数：%2。</translation>
    </message>
</context>
<context>
    <name>WorkDirLock</name>
    <message>
        <source>Another Matrix Controller is already running in %1. One panel per folder keeps the settings, names and card list of one from being overwritten by the other.</source>
        <translation>另一个 Matrix Controller 已在 %1 中运行。每个文件夹只运行一个面板，以免一个面板的设置、名称和网卡列表被另一个覆盖。</translation>
    </message>
    <message>
        <source>Its window was brought forward.</source>
        <translation>已将其窗口置于前台。</translation>
    </message>
    <message>
        <source>Use its window, or close it first.</source>
        <translation>请使用该窗口，或先将其关闭。</translation>
    </message>
    <message>
        <source>To run another panel, start it with --workdir and another folder.</source>
        <translation>如需运行另一个面板，请使用 --workdir 指定另一个文件夹启动。</translation>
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
        <translation>正在连接 %1</translation>
    </message>
    <message>
        <source>no answer within %1 ms</source>
        <translation>%1 毫秒内无应答</translation>
    </message>
    <message>
        <source>Closing the link to %1</source>
        <translation>正在关闭到 %1 的连接</translation>
    </message>
    <message>
        <source>%1 bytes the device sent unasked dropped before %2</source>
        <translation>发送 %2 之前丢弃了设备主动发来的 %1 字节</translation>
    </message>
    <message>
        <source>busy: another command is still under way</source>
        <translation>忙：另一条命令仍在执行</translation>
    </message>
    <message>
        <source>the link to %1 was lost: %2</source>
        <translation>到 %1 的连接已中断：%2</translation>
    </message>
    <message>
        <source>the link to %1 could not be opened: %2</source>
        <translation>无法打开到 %1 的连接：%2</translation>
    </message>
    <message>
        <source>no link is open</source>
        <translation>没有打开的连接</translation>
    </message>
    <message>
        <source>Pause between commands</source>
        <translation>命令之间的间隔</translation>
    </message>
    <message>
        <source>Waiting for the device&apos;s status</source>
        <translation>正在等待设备状态</translation>
    </message>
    <message>
        <source>status reply %1 not used: %2</source>
        <translation>未采用状态应答 %1：%2</translation>
    </message>
    <message>
        <source>Waiting for the network card&apos;s answer</source>
        <translation>正在等待网卡应答</translation>
    </message>
    <message>
        <source>network card reply not used: %1</source>
        <translation>未采用网卡应答：%1</translation>
    </message>
</context>
<context>
    <name>spliceframe</name>
    <message>
        <source>Input Signals</source>
        <translation>输入信号</translation>
    </message>
    <message>
        <source>Splice Model</source>
        <translation>拼接模式</translation>
    </message>
    <message>
        <source>Splice Address</source>
        <translation>拼接地址</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>音频</translation>
    </message>
    <message>
        <source>Column</source>
        <translation>列数</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>行数</translation>
    </message>
    <message>
        <source>Column Gap</source>
        <translation>列间距</translation>
    </message>
    <message>
        <source>Row Gap</source>
        <translation>行间距</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>physical address</source>
        <translation>物理地址</translation>
    </message>
    <message>
        <source>Software address</source>
        <translation>软件地址</translation>
    </message>
    <message>
        <source>The %1 must lie between 0 and %2 (entered: %3); nothing was sent.</source>
        <translation>%1 必须在 0 到 %2 之间（输入：%3）；未发送任何内容。</translation>
    </message>
    <message>
        <source>the gaps must be numbers from 0 to %1</source>
        <translation>间距必须是 0 到 %1 的数字</translation>
    </message>
    <message>
        <source>No Turn</source>
        <translation>不旋转</translation>
    </message>
    <message>
        <source>Turn</source>
        <translation>旋转</translation>
    </message>
    <message>
        <source>rows and columns must be 1 to %1</source>
        <translation>行数和列数必须为 1 到 %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Sent last by this panel: assumed, the device does not report it.</source>
        <translation>本面板最后发送的设置：推测值，设备不回报。</translation>
    </message>
    <message>
        <source>Turned displays, as the device reported: %1</source>
        <translation>已旋转的显示器（设备回报）：%1</translation>
    </message>
    <message>
        <source>Turned displays, as this panel sent them (assumed, not read back): %1</source>
        <translation>已旋转的显示器（本面板发送，推测值，未回读）：%1</translation>
    </message>
</context>
</TS>
