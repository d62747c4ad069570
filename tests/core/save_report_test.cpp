/*
 * Checks the saved-picture message against whole texts: an empty folder gives the screenshot
 * folder's wording, and a pair of names adds a line with the file written and the name already
 * taken.
 */
#include "core/save_report.h"

#include <gtest/gtest.h>

#include <string>

#include "core/messages.h"

namespace vornelle {
namespace {

TEST(SavedMessageText, NamesTheRealFolderAndTheNameTakenInstead)
{
    struct Case {
        const char* name;
        // In order: the folder, the name taken instead, the name from the dialog.
        SavedPicture picture;
        std::string text;
    };
    const Case cases[] = {
        {"the screenshot folder, the confirmed name", {}, std::string(ScreenshotSaved.text)},
        {"another folder", {"D:\\图片", "", ""}, "图像已储存至[D:\\图片]文件夹内."},
        {"the screenshot folder, another number",
         {"", "9.png", "8.png"},
         "图像已储存至程序根目录的[已截取图像]文件夹内\r\n"
         "文件名为[9.png]：对话框中的[8.png]已被另一个文件占用，那个文件没有改动。\r\n"
         "可通过功能选项下的[打开截图文件夹]来查看图像."},
        {"another folder, another number",
         {"E:\\x", "2.bmp", "1.bmp"},
         "图像已储存至[E:\\x]文件夹内.\r\n文件名为[2.bmp]：对话框中的[1.bmp]已被另一个文件占用，那个文件没有改动。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SavedMessageText(c.picture), c.text) << c.name;
}

}  // namespace
}  // namespace vornelle
