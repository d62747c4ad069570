// Every message box the program shows: its text and its caption, as the user reads them.
#pragma once

#include <string_view>

namespace vornelle {

struct MessageText {
    std::string_view text;
    std::string_view caption;
};

// The caption a box gets when it has none of its own.
inline constexpr std::string_view DefaultMessageCaption = "信息：";

inline constexpr std::string_view HelpText =
    "本软件支持任意游戏任意分辨率进行扫描，Vornelle(正式版)!\r\n"
    "【截图功能】\r\n"
    "在控制台功能菜单下，方便伙伴们将扫描区域的精彩瞬间保存起来或分享给他人.支持四种储存格式，分别为BMP,JPG,GIF,PNG."
    "\r\n"
    "【使用方法】\r\n"
    "1.运行任意街机游戏,在开始菜单下选择[智能吸附窗口]，移动鼠标选择需要扫描的窗口即可.F1键锁定,F2键返回非全屏化窗口,"
    "ESC键退出程序.\r\n"
    "2.运行任意街机游戏,拖拽本软件直到与游戏显示区域的左上角吻合,用鼠标靠近窗口边缘调节大小,"
    "根据情况选择一种扫描模式之后锁定窗口-进入控制台微调.\r\n"
    "【锁定窗口】\r\n"
    "锁定后窗口的焦点将被取消，鼠标可以穿透窗口来操作此窗口下的程序,可以通过开始菜单下的第一个选项[锁定窗口]"
    "来锁定扫描窗口\r\n"
    "【分辨率设置】\r\n"
    "本软件有二种快捷分辨率设置，全屏化与非全屏化,"
    "在非锁定窗口时，可以通过鼠标靠近窗口边缘来调整大小，锁定窗口后可使用控制台进行微调\r\n"
    "【扫描模式】\r\n"
    "本软件拥有十一种不同的扫描效果和一种非扫描亮度调节模式,非扫描亮度调节模式可以降低屏幕的亮度,"
    "使用扫描线可以大幅度优化街机游戏放大后的马赛克块状效果,使得街机游戏画面看起来更加清晰唯美,"
    "可根据喜好选择不同模式的扫描来达到满意效果,CRT扫描效果≈街机的显示屏或电视机荧屏.\r\n"
    "【控制台】\r\n"
    "锁定窗口后直接到控制台查看即可！\r\n"
    "【提示】\r\n"
    "若扫描窗口出现被其他程序遮挡的情况,只需在电脑的任务栏单击一下它,将窗口激活一次即可,"
    "最小化控制台之后，控制台的标题栏是可以拖动的哦!\r\n"
    "下一个版本会加入什么功能呢?还请期待！\r\n"
    "\r\n"
    "版本：Vornelle(正式版)！";

inline constexpr std::string_view HelpCaption = "帮助信息";

// The update prompt is this text followed directly by the update page's address.
inline constexpr std::string_view UpdatePromptLead = "去作者博客查看此软件是否有更新：\r\n";
inline constexpr std::string_view UpdateCaption = "更新";
// A test build carries no update page: it says so instead of opening an address that never answers.
inline constexpr std::string_view NoUpdatePageText =
    "此软件为测试版，没有更新页面。\r\n正式版的更新请到下载本软件的网站查看。";

inline constexpr MessageText LockConfirmation{"成功锁定窗口,控制台已启动!", "提示"};

inline constexpr MessageText CrtModeAnnouncement{
    "CRT扫描模式≈街机显示屏或电视荧屏效果！\r\n"
    "确定后将转为全屏化窗口显示CRT模式的开启进度,同时将隐藏控制台.\r\n"
    "启动成功后将复原当前窗口与控制台的状态,同时会有提示告知.",
    "提示"};
inline constexpr MessageText CrtModeStarted{"CRT扫描模式已启动！", DefaultMessageCaption};

inline constexpr MessageText ScreenshotSaved{
    "图像已储存至程序根目录的[已截取图像]文件夹内\r\n可通过功能选项下的[打开截图文件夹]来查看图像.", "提示"};
inline constexpr MessageText CounterCleared{"已清除截图次数统计", "提示"};

// The saved-picture message in pieces, for a picture saved elsewhere or under another number: the
// two lines of ScreenshotSaved, and the folder and the name in brackets as the program names them.
inline constexpr std::string_view SavedInScreenshotFolderLine = "图像已储存至程序根目录的[已截取图像]文件夹内";
inline constexpr std::string_view SavedOpenFolderLine = "\r\n可通过功能选项下的[打开截图文件夹]来查看图像.";
inline constexpr std::string_view SavedInFolderLead = "图像已储存至[";
inline constexpr std::string_view SavedInFolderTail = "]文件夹内.";
inline constexpr std::string_view SavedRenamedLead = "文件名为[";
inline constexpr std::string_view SavedRenamedMiddle = "]：对话框中的[";
inline constexpr std::string_view SavedRenamedTail = "]已被另一个文件占用，那个文件没有改动。";

// Shown instead of the success message when nothing was saved.
inline constexpr MessageText ScreenshotNotTaken{"未能截取图像，没有保存任何文件。", "提示"};
inline constexpr MessageText ScreenshotNotWritten{
    "图像未能储存：所选的文件无法写入。它可能正被其他程序使用，或所在的位置不可写入、空间已满。原有的文件没有改动。",
    "提示"};
// A name the program offered was taken at every try: nothing is written over.
inline constexpr MessageText ScreenshotNoFreeName{
    "图像未能储存：提议的文件名及其后的编号都已被其他文件占用，没有保存任何文件，原有的文件没有改动。", "提示"};
// The reset could not be stored: the counter file is as it was.
inline constexpr MessageText CounterNotCleared{
    "未能清除截图次数统计：[截图次数统计.ini]无法写入。它可能正被其他程序使用，或所在的位置不可写入、空间已满。"
    "文件没有改动。",
    "提示"};
// Shown before the save dialog when the screenshot folder's path is too long for it.
inline constexpr MessageText ScreenshotFolderTooLong{
    "截图文件夹的路径太长，保存对话框无法在其中打开。请在对话框中另选一个文件夹。", "提示"};
// Followed by the dialog's error code.
inline constexpr MessageText ScreenshotDialogFailed{"图像未能储存：保存对话框出错，没有保存任何文件。错误代码：",
                                                    "提示"};

// Under Wine only: a pattern with more holes than Wine can cut into the window is not drawn.
inline constexpr MessageText PatternBeyondWine{
    "在Wine下,此扫描模式在当前窗口大小下的镂空点过多,无法显示,已保留原来的扫描模式.\r\n请缩小扫描窗口后再试.", "提示"};
inline constexpr MessageText WindowSizeBeyondWine{
    "在Wine下,扫描窗口若再放大,当前扫描模式的镂空点就过多,无法显示,已保留原来的窗口大小.", "提示"};
inline constexpr MessageText CrtModeBeyondWine{"在Wine下,CRT扫描模式全屏时的镂空点过多,无法显示,已保留原来的扫描模式.",
                                               "提示"};

// Pixel alignment.
inline constexpr std::string_view PixelAlignCaption = "像素对齐";
inline constexpr MessageText PixelGridNotFound{
    "未能在游戏画面中找到像素网格，扫描图案保持不变。\r\n"
    "请在游戏显示细节丰富的画面（文字、人物、场景）时再按 Ctrl+G 试一次，\r\n"
    "或在“像素对齐”菜单中选择“按游戏分辨率对齐…”，输入游戏的原始分辨率。",
    PixelAlignCaption};
inline constexpr MessageText SourceSizeRefused{
    "请输入游戏的原始分辨率：宽度和高度都是正整数，例如 320 × 224。\r\n"
    "每个游戏像素在屏幕上至少要占 1.5 个像素，分辨率不能大于扫描窗口的三分之二。",
    PixelAlignCaption};

}  // namespace vornelle
