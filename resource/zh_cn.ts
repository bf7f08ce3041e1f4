<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CAliasSetting</name>
    <message>
        <source>Default</source>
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
        <source>disconnect</source>
        <translation>断开</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Alias</source>
        <translation>别名</translation>
    </message>
</context>
<context>
    <name>CDebugerFrame</name>
    <message>
        <source>Test code</source>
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
        <source>Send the ticked input to the ticked outputs (%1)</source>
        <translation>将勾选的输入切换到勾选的输出（%1）</translation>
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
        <source>No Turn</source>
        <translation>不旋转</translation>
    </message>
    <message>
        <source>Turn</source>
        <translation>旋转</translation>
    </message>
</context>
</TS>
