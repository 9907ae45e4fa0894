#pragma once

namespace tarnwick::common {

// The location texts the "Application Error" box names, one per trapped handler. Users
// quote them, with the step number, in screenshots sent to support, and support finds
// the failing step by them: they are part of what the program shows and never change,
// even where the code behind them has been renamed or moved. Every handler names its
// constant here rather than spelling the text; its step numbers are in StepNumbers.h.
namespace location {
// The main window.
inline constexpr const char* kMainWindowLoad = "in Pellmoor2021/08/31.Form1.Form_Load ";
inline constexpr const char* kHelp = "in Pellmoor2021/08/31.Form1.PushButton5_Click ";
inline constexpr const char* kAddFiles = "in Pellmoor2021/08/31.Form1.PushButton1_Click ";
inline constexpr const char* kAddFolder = "in Pellmoor2021/08/31.Form1.PushButton3_Click ";
inline constexpr const char* kClearList = "in Pellmoor2021/08/31.Form1.PushButton7_Click ";
inline constexpr const char* kLoadSamples = "in Pellmoor2021/08/31.Form1.PushButton8_Click ";
inline constexpr const char* kStartReducing = "in Pellmoor2021/08/31.Form1.PushButton2_Click ";
// The folder walk behind "Add All TGA File(s) In Folder" and dropped folders.
inline constexpr const char* kFolderWalk = "in Halvick2021/08/31.AddFolder.GetSubDirectories2016 ";

// The results window.
inline constexpr const char* kResultsWindowLoad = "in Pellmoor2021/08/31.Form2.Form_Load ";
inline constexpr const char* kSaveResults = "in Pellmoor2021/08/31.Form2.PushButton6_Click ";
inline constexpr const char* kBrowseOutputFolder = "in Pellmoor2021/08/31.Form2.PushButton7_Click ";
inline constexpr const char* kBack = "in Pellmoor2021/08/31.Form2.PushButton8_Click ";
inline constexpr const char* kResultsWindowClose = "in Pellmoor2021/08/31.Form2.Form_QueryUnload ";
} // namespace location

} // namespace tarnwick::common
