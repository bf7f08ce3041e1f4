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
    <name>CPresetDialog</name>
    <message>
        <source>Name of the preset:</source>
        <translation>预设名称：</translation>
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
        <source>Presets…</source>
        <translation>预设…</translation>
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
        <source>Inputs of outputs 1-16: %1</source>
        <translation>输出 1-16 的输入：%1</translation>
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
        <source>the gaps must be numbers from 0 to %1</source>
        <translation>间距必须是 0 到 %1 的数字</translation>
    </message>
    <message>
        <source>rows and columns must be 1 to %1</source>
        <translation>行数和列数必须为 1 到 %1</translation>
    </message>
</context>
</TS>
