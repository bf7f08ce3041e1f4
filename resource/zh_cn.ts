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
    <name>CConfigIPDlg</name>
    <message>
        <source>Net Setting</source>
        <translation>网络设置</translation>
    </message>
    <message>
        <source>ip</source>
        <translation>IP 地址</translation>
    </message>
    <message>
        <source>port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>subnet</source>
        <translation>子网掩码</translation>
    </message>
    <message>
        <source>gateway</source>
        <translation>网关</translation>
    </message>
    <message>
        <source>mac</source>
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
        <source>Resolution</source>
        <translation>输出分辨率</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>disconnect</source>
        <translation>断开</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
</context>
<context>
    <name>CDebugerFrame</name>
    <message>
        <source>Tset code</source>
        <translation>测试指令</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>十六进制</translation>
    </message>
    <message>
        <source>send</source>
        <translation>发送</translation>
    </message>
</context>
<context>
    <name>CSwitcherFrame</name>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Matrix In</source>
        <translation>矩阵输入</translation>
    </message>
    <message>
        <source>4 Channels</source>
        <translation>4 通道</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>输出</translation>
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
        <source>4 Ch</source>
        <translation>4通道</translation>
    </message>
    <message>
        <source>In%1</source>
        <translation>输入%1</translation>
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
</context>
<context>
    <name>LinkGuard</name>
    <message>
        <source>No link is open: connect first. Nothing was sent.</source>
        <translation>没有打开的连接：请先连接。未发送任何内容。</translation>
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
        <source>Ok</source>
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
        <source>No Trun</source>
        <translation>不旋转</translation>
    </message>
    <message>
        <source>Trun</source>
        <translation>旋转</translation>
    </message>
    <message>
        <source>The %1 must lie between 0 and %2 (entered: %3); nothing was sent.</source>
        <translation>%1 必须在 0 到 %2 之间（输入：%3）；未发送任何内容。</translation>
    </message>
</context>
</TS>
